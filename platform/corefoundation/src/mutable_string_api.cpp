// The CFMutableString C API: mutable copies and appends.
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/CFString.h"
#include "string_class.hpp"

extern "C" CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength) {
  static const UniChar kNone = 0;
  CFStringRef empty = CFStringCreateWithCharacters(nullptr, &kNone, 0);
  if (empty == nullptr) return nullptr;
  // A negative maxLength makes this nil. The copy owns its units, so the empty string is released
  // either way.
  CFMutableStringRef made = cf::NewMutableCopy(empty, maxLength);
  CFRelease(empty);
  return made;
}

extern "C" CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength,
                                                        CFStringRef theString) {
  if (theString == nullptr) return nullptr;
  cf::CheckedString(theString, "CFStringCreateMutableCopy");
  return cf::NewMutableCopy(theString, maxLength);
}

extern "C" void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars,
                                         CFIndex numChars) {
  // The receiver is checked before the early return, so a string that is not mutable raises even
  // when there is nothing to append.
  cf::CheckedMutableString(theString, "CFStringAppendCharacters");
  if (chars == nullptr || numChars <= 0) return;
  cf::AppendUnits(theString, chars, numChars, "CFStringAppendCharacters");
}

extern "C" void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  cf::CheckedMutableString(theString, "CFStringAppend");
  if (appendedString == nullptr) return;
  const cf::StringIvars &appended = cf::CheckedString(appendedString, "CFStringAppend");
  // A string appended to itself passes its own buffer here; AppendUnits copes with that buffer
  // moving as it grows.
  cf::AppendUnits(theString, appended.units, appended.length, "CFStringAppend");
}

extern "C" void CFStringAppendCString(CFMutableStringRef theString, const char *cStr,
                                      CFStringEncoding encoding) {
  cf::CheckedMutableString(theString, "CFStringAppendCString");
  if (cStr == nullptr) return;
  cf::text::Units units;
  // Bytes that are not valid in the encoding, like an unknown encoding, leave the string as it was
  // and report nothing.
  if (!cf::text::DecodeBytes(cStr, std::strlen(cStr), encoding, false, units)) return;
  try {
    cf::AppendUnits(theString, units.data, units.length, "CFStringAppendCString");
  } catch (...) {
    // AppendUnits copies the units and can raise at the length limit, so the decoded buffer is
    // freed on this path as well as after a normal return.
    std::free(units.data);
    throw;
  }
  std::free(units.data);
}
