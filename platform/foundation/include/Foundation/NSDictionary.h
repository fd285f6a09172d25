/* NSDictionary and NSMutableDictionary: the Foundation face of CFDictionary (the same
 * objects), holding objects with the CF-type callbacks: keys and values are retained (keys are
 * not copied), keys compare with isEqual: and hash. Class factories make an instance of the
 * class they are sent to.
 *
 *   +dictionary                               "@8@0:4"
 *   +dictionaryWithObject:forKey:             "@16@0:4@8@12"
 *   +dictionaryWithObjectsAndKeys: o, k, ..., nil  "@12@0:4@8"  variadic, nil-terminated
 *   -objectForKey:                            "@12@0:4@8"  nil when absent
 *   -count                                    "I8@0:4"
 * NSMutableDictionary adds:
 *   -setObject:forKey:                        "v16@0:4@8@12"
 *   -removeObjectForKey:                      "v12@0:4@8"
 *
 * A nil key or object raises NSInvalidArgumentException.
 * Fault sites: "cf.dictionary.create" and "cf.alloc". */
#ifndef QVX_FOUNDATION_NSDICTIONARY_H
#define QVX_FOUNDATION_NSDICTIONARY_H

#include "CoreFoundation/CFDictionary.h"
#include "Foundation/NSObjCRuntime.h"

#endif
