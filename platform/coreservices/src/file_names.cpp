// Names go through Core Foundation: its strings read UTF-8 and Mac Roman and compose text.
#include "file_names.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/CoreFoundation.h"
#include "CoreServices/Files.h"

namespace cs::detail {
namespace {

constexpr std::size_t kMaxNameBytes = 63;

// The text of bytes in encoding, composed, as a new mutable string; nil when not valid.
CFMutableStringRef ComposedString(std::string_view bytes, CFStringEncoding encoding) {
  // The last argument says that the bytes carry no byte order mark.
  CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()),
                                             static_cast<CFIndex>(bytes.size()), encoding, false);
  if (text == nullptr) return nullptr;
  // Normalization works in place and so needs a mutable copy; the 0 sets no length limit. The
  // caller releases the result.
  CFMutableStringRef composed = CFStringCreateMutableCopy(nullptr, 0, text);
  CFRelease(text);
  if (composed != nullptr) CFStringNormalize(composed, kCFStringNormalizationFormC);
  return composed;
}

// The composed UTF-8 of a UTF-8 name; nil when it is not UTF-8.
std::optional<std::string> ComposedUtf8(std::string_view name) {
  CFMutableStringRef composed = ComposedString(name, kCFStringEncodingUTF8);
  if (composed == nullptr) return std::nullopt;
  std::optional<std::string> text;
  // The text is copied here because the pointer belongs to composed and must not be used after the
  // release.
  if (const char *utf8 = CFStringGetCStringPtr(composed, kCFStringEncodingUTF8)) text = utf8;
  CFRelease(composed);
  return text;
}

bool Exists(const std::string &path) {
  struct stat info;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

OSErr resolve_path(const char *path, std::string &resolved) {
  char buffer[PATH_MAX];
  if (realpath(path, buffer) != nullptr) {
    resolved = buffer;
    return noErr;
  }
  // ENOTDIR means that a component before the last is not a folder, so the item cannot exist
  // either.
  if (errno == ENOENT || errno == ENOTDIR) return fnfErr;
  return errno == ENAMETOOLONG ? bdNamErr : ioErr;
}

std::string join_path(const std::string &folder, std::string_view name) {
  std::string path = folder;
  if (!path.ends_with("/")) path += '/';
  return path.append(name);
}

std::string parent_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  // "/a" has its slash at 0, where cutting would leave an empty string, so "/" is answered; "/a/b"
  // gives "/a".
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The result points into path, so the caller's string has to outlive it.
std::string_view leaf_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  return std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
}

bool mac_roman_name(std::string_view utf8, Str63 out) {
  CFMutableStringRef composed = ComposedString(utf8, kCFStringEncodingUTF8);
  if (composed == nullptr) return false;
  char bytes[kMaxNameBytes + 1];
  // The conversion fails when the text and its NUL do not fit in 64 bytes, which is how longer
  // names are refused. An "e" followed by U+0301, three bytes of UTF-8, has been composed by now
  // and takes one byte.
  bool ok = CFStringGetCString(composed, bytes, sizeof bytes, kCFStringEncodingMacRoman);
  CFRelease(composed);
  if (!ok) return false;
  std::size_t length = std::strlen(bytes);
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, bytes, length);
  return true;
}

std::optional<std::string> utf8_of_name(const unsigned char *pascal) {
  // The length byte can say up to 255, so it is checked before any text is read.
  if (pascal[0] > kMaxNameBytes) return std::nullopt;
  CFStringRef text =
      CFStringCreateWithBytes(nullptr, pascal + 1, pascal[0], kCFStringEncodingMacRoman, false);
  if (text == nullptr) return std::nullopt;
  std::optional<std::string> utf8;
  if (const char *converted = CFStringGetCStringPtr(text, kCFStringEncodingUTF8)) utf8 = converted;
  CFRelease(text);
  return utf8;
}

std::optional<std::string> find_entry(const std::string &folder, const std::string &name) {
  if (Exists(join_path(folder, name))) return name;
  std::optional<std::string> wanted = ComposedUtf8(name);
  // A name that is not UTF-8 is not searched for: its nil would compare equal to the nil of an
  // entry that is not UTF-8 either.
  DIR *entries = wanted ? opendir(folder.c_str()) : nullptr;
  if (entries == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent *entry = readdir(entries)) {
    if (ComposedUtf8(entry->d_name) == wanted) {
      // The entry's own spelling is kept, not the composed one, so that the path built from it
      // finds the item.
      found = entry->d_name;
      break;
    }
  }
  closedir(entries);
  return found;
}

}  // namespace cs::detail
