/* NSNumber: an immutable boxed number that remembers whether it was made from a BOOL, an int,
 * a float or a double, and answers any of them (C conversions: intValue of 2.9 is 2, boolValue
 * is whether the number is not zero).
 *
 *   +numberWithBool:   "@12@0:4c8"    -boolValue    "c8@0:4"
 *   +numberWithInt:    "@12@0:4i8"    -intValue     "i8@0:4"
 *   +numberWithFloat:  "@12@0:4f8"    -floatValue   "f8@0:4"
 *   +numberWithDouble: "@16@0:4d8"    -doubleValue  "d8@0:4"
 *   -isEqual: (numbers of equal value)  -hash  -description ("1", "2.5")
 *
 * Fault site: "ns.alloc". */
#ifndef QVX_FOUNDATION_NSNUMBER_H
#define QVX_FOUNDATION_NSNUMBER_H

#include "Foundation/NSObjCRuntime.h"

#endif
