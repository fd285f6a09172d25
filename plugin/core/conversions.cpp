#include "conversions.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "CoreFoundation/CoreFoundation.h"
#include "family/host_entries.h"
#include "family/host_ref.h"

REALstring StringFromBytes(const void *bytes, int32_t count, uint32_t encoding) {
  if (bytes == nullptr || count == 0) return nullptr;
  auto string = rb::HostString::adopt(rb::REALBuildString(static_cast<const char *>(bytes), count));
  if (!string) return nullptr;
  rb::REALSetStringEncoding(string.get(), encoding);
  if (encoding != kEncodingUnicode && encoding != kEncodingUTF32) return string.leak();
  return rb::REALConvertString(string.get(), kEncodingUTF8);  // the wide string goes after
}

REALstring StringFromCFString(id string) {
  if (string == nullptr) return nullptr;
  CFStringRef text = reinterpret_cast<CFStringRef>(string);
  CFIndex units = CFStringGetLength(text);
  if (units <= 0) return nullptr;
  // Six bytes per UTF-16 unit always hold the UTF-8 form; a length whose buffer size would not
  // fit a CFIndex cannot be converted.
  if (units > std::numeric_limits<CFIndex>::max() / 6) return nullptr;
  // The terminating zero fits too: one unit needs at most 3 bytes plus the zero, and gets 6.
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
