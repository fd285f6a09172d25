#include "conversions.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "CoreFoundation/CoreFoundation.h"
#include "family/host_entries.h"

REALstring StringFromBytes(const void *bytes, int32_t count, uint32_t encoding) {
  if (bytes == nullptr || count == 0) return nullptr;
  REALstring string = rb::REALBuildString(static_cast<const char *>(bytes), count);
  if (string == nullptr) return nullptr;
  rb::REALSetStringEncoding(string, encoding);
  if (encoding != kEncodingUnicode && encoding != kEncodingUTF32) return string;
  REALstring converted = rb::REALConvertString(string, kEncodingUTF8);
  rb::REALUnlockString(string);
  return converted;
}

REALstring StringFromCFString(id string) {
  if (string == nullptr) return nullptr;
  CFStringRef text = reinterpret_cast<CFStringRef>(string);
  CFIndex units = CFStringGetLength(text);
  if (units <= 0) return nullptr;
  // Six bytes per UTF-16 unit always hold the UTF-8 form; a length whose buffer size would not
  // fit a CFIndex cannot be converted.
  if (units > std::numeric_limits<CFIndex>::max() / 6) return nullptr;
  CFIndex size = units * 6;
  char *buffer = static_cast<char *>(std::calloc(static_cast<size_t>(size), 1));
  if (buffer == nullptr) return nullptr;
  if (!CFStringGetCString(text, buffer, size, kCFStringEncodingUTF8)) {
    std::free(buffer);
    return nullptr;
  }
  REALstring result =
      StringFromBytes(buffer, static_cast<int32_t>(std::strlen(buffer)), kEncodingUTF8);
  std::free(buffer);
  return result;
}
