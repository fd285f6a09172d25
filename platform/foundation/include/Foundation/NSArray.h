/* NSArray and NSMutableArray: ordered lists of objects, each retained while in the list; nil
 * cannot be an element (adding it raises NSInvalidArgumentException). Indices outside the list
 * raise NSRangeException. Class factories make an instance of the class they are sent to.
 *
 *   +array                        "@8@0:4"
 *   +arrayWithObject:             "@12@0:4@8"
 *   +arrayWithObjects: obj, ..., nil  "@12@0:4@8"  variadic, nil-terminated
 *   -count                        "I8@0:4"
 *   -objectAtIndex:               "@12@0:4I8"
 *   -lastObject                   "@8@0:4"     nil when empty
 *   -containsObject:              "c12@0:4@8"  by isEqual:
 *   -indexOfObject:               "I12@0:4@8"  by isEqual:; NSNotFound when absent
 *   -objectEnumerator             "@8@0:4"     an NSEnumerator: -nextObject "@8@0:4" until nil
 *   -description                  "(\n    a,\n    b\n)"
 * NSMutableArray adds:
 *   -addObject:                   "v12@0:4@8"
 *   -insertObject:atIndex:        "v16@0:4@8I12"
 *   -removeObjectAtIndex:         "v12@0:4I8"
 *   -removeObject:                "v12@0:4@8"  every element isEqual: to it
 *   -removeObjectIdenticalTo:     "v12@0:4@8"  every element that is it
 *   -removeAllObjects             "v8@0:4"
 *
 * An enumerator retains its array and walks it by index, so changing the array while
 * enumerating is safe (elements may be skipped or seen twice, as after such a change anywhere).
 * Fault site: "ns.alloc" (arrays with their first storage, enumerators). Storage that cannot
 * grow later raises NSMallocException. */
#ifndef QVX_FOUNDATION_NSARRAY_H
#define QVX_FOUNDATION_NSARRAY_H

#include "Foundation/NSObjCRuntime.h"

#endif
