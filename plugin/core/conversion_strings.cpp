// Host strings to Core Foundation and Foundation strings.
#include "CoreFoundation/CoreFoundation.h"
#include "core/conversion_support.h"
#include "core/conversions.h"

// Every encoding is read from the record's byte length, so text may hold zero bytes (UTF-16
// and UTF-32 text holds them in nearly every character). UTF-16 in the machine's byte order
// counts whole units: an odd last byte is dropped.
id CFStringFromString(REALstring string) {
  if (string == nullptr) return nullptr;
  const auto *record = reinterpret_cast<const REALstringRecord *>(string);
  uint32_t encoding = record->encoding == kEncodingNone ? kEncodingMacRoman : record->encoding;
  CFIndex length = record->length < 0 ? 0 : record->length;
  if (encoding == kEncodingUnicode) length -= length % 2;
  return AsId(CFStringCreateWithBytes(kCFAllocatorDefault,
                                      reinterpret_cast<const UInt8 *>(record->buffer + 1), length,
                                      encoding, false));
}

id NSStringFromString(REALstring string) { return Autorelease(CFStringFromString(string)); }
