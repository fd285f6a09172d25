/* Core Foundation: strings, dictionaries and URLs as bridged Objective-C objects, with the
 * platform's C API. Include this umbrella or a single CF header. */
#ifndef QVX_COREFOUNDATION_H
#define QVX_COREFOUNDATION_H

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#endif
