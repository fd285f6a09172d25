// stringWithFormat:'s engine: printf conversions with Cocoa's %@, read from a va_list and
// written as UTF-16 (see Foundation/NSString.h for what is understood).
#pragma once

#include <cstdarg>

#include "CoreFoundation/CFString.h"

namespace ns {

// A new string from format and the arguments; nil when it cannot be made. A message sent to
// an argument (description, for %@) may raise.
CFStringRef CreateFormattedString(CFStringRef format, va_list arguments);

}  // namespace ns
