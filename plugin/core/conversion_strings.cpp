// Host strings to Core Foundation and Foundation strings.
#include "CoreFoundation/CoreFoundation.h"
#include "core/conversions.h"
#include "core/conversion_support.h"

id CFStringFromString(REALstring string) {
  if (string == nullptr) return nullptr;
  const auto *record = reinterpret_cast<const REALstringRecord *>(string);
  uint32_t encoding = record->encoding == kEncodingNone ? kEncodingMacRoman : record->encoding;
  const char *text = record->buffer + 1;
  // The record counts bytes, while Core Foundation wants UTF-16 units here: 6 bytes give 3 units.
  if (encoding == kEncodingUnicode) {
    return AsId(CFStringCreateWithCharacters(kCFAllocatorDefault,
                                             reinterpret_cast<const UniChar *>(text),
                                             record->length / 2));
  }
  // This call reads up to a zero byte and does not use the record's length; it gives nil for bytes
  // that are invalid in the encoding.
  return AsId(CFStringCreateWithCString(kCFAllocatorDefault, text, encoding));
}

id NSStringFromString(REALstring string) { return Autorelease(CFStringFromString(string)); }
