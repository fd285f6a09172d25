/* NSData: an immutable run of bytes, copied or taken over.
 *
 *   +data                                       "@8@0:4"
 *   +dataWithBytes:length:                      "@16@0:4r^v8I12"  autoreleased copy
 *   -initWithBytes:length:                      "@16@0:4r^v8I12"
 *   +dataWithBytesNoCopy:length:                "@16@0:4^v8I12"   takes malloc'd bytes, frees
 *   +dataWithBytesNoCopy:length:freeWhenDone:   "@20@0:4^v8I12c16"  them with the data when
 *   -initWithBytesNoCopy:length:                "@16@0:4^v8I12"   freeWhenDone is YES (the
 *   -initWithBytesNoCopy:length:freeWhenDone:   "@20@0:4^v8I12c16"  default); with NO they
 *                                                 stay the caller's and must outlive the data
 *   -bytes                        "r^v8@0:4"        nil for empty data
 *   -length                       "I8@0:4"
 *   -isEqual: (same bytes)  -hash  -description ("<01020304 05>")  -copy (the same object)
 *
 * Nil bytes with a length above 0 raise NSInvalidArgumentException. Bytes given with
 * freeWhenDone YES are freed at once when the data holds none of them (a length of 0, or the
 * object cannot be made). C++ stand-ins hand over bytes of their own through
 * Foundation/DataOverBytes.hpp.
 * Fault site: "ns.alloc" (the object and its byte buffer). */
#ifndef QVX_FOUNDATION_NSDATA_H
#define QVX_FOUNDATION_NSDATA_H

#include "Foundation/NSObjCRuntime.h"

#endif
