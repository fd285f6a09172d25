/* NSString: the Foundation face of CFString (the same objects). Messages, with encodings:
 *
 *   +string                        "@8@0:4"      empty, autoreleased
 *   +stringWithUTF8String:         "@12@0:4r*8"  autoreleased; nil for invalid UTF-8
 *   -initWithUTF8String:           "@12@0:4r*8"  (a nil C string raises NSInvalidArgumentException)
 *   +stringWithFormat: fmt, ...    "@12@0:4@8"   variadic, autoreleased
 *   -initWithFormat: fmt, ...      "@12@0:4@8"   variadic
 *   -UTF8String                    "r*8@0:4"     valid until the current pool drains
 *   -length                        "I8@0:4"      UTF-16 units
 *   -characterAtIndex:             "S12@0:4I8"   NSRangeException out of bounds
 *   -isEqualToString: -isEqual:    "c12@0:4@8"
 *   -hash -description -copy
 *
 * Formats follow printf with Cocoa's additions: %@ (the argument's description, "(null)" for
 * nil), %d %i %u %x %X %o with the hh h l ll q z t j size modifiers, %f %F %e %E %g %G %a %A,
 * %c (a byte, read as ISO Latin-1), %C (a UTF-16 unit), %s (a UTF-8 C string; Mac Roman when it
 * is not UTF-8), %S (zero-terminated UTF-16), %p, %%; flags, width and precision (also as *)
 * apply to all, and to %@ and %s as counts of units. The variadic arguments are read as C's
 * default promotions leave them, so pass float as double and char or short as int; send them
 * with the types the conversion reads (int for %d, long long for %lld).
 *
 * -UTF8String keeps the UTF-8 in the string (made once) and autoreleases the string itself, so
 * the pointer stays valid until the pool drains even if the caller releases the string. */
#ifndef QVX_FOUNDATION_NSSTRING_H
#define QVX_FOUNDATION_NSSTRING_H

#include "CoreFoundation/CFString.h"
#include "Foundation/NSObjCRuntime.h"

#endif
