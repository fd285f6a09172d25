/* NSData: an immutable copy of a run of bytes.
 *
 *   +data                         "@8@0:4"
 *   +dataWithBytes:length:        "@16@0:4r^v8I12"  autoreleased copy
 *   -initWithBytes:length:        "@16@0:4r^v8I12"
 *   -bytes                        "r^v8@0:4"        nil for empty data
 *   -length                       "I8@0:4"
 *   -isEqual: (same bytes)  -hash  -description ("<01020304 05>")  -copy (the same object)
 *
 * Nil bytes with a length above 0 raise NSInvalidArgumentException.
 * Fault site: "ns.alloc" (the object and its byte buffer). */
#ifndef QVX_FOUNDATION_NSDATA_H
#define QVX_FOUNDATION_NSDATA_H

#include "Foundation/NSObjCRuntime.h"

#endif
