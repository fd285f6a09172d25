// File URLs from and to file-system paths. Paths are bytes; a URL holds them percent-encoded,
// so any byte string (UTF-8 or not) makes a URL and comes back unchanged.
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "CoreFoundation/CFURL.h"
#include "url_class.hpp"

namespace {

constexpr std::string_view kFilePrefix = "file://localhost";

// The path made absolute against the current directory; empty when that cannot be read.
std::string AbsolutePath(std::string_view path) {
  if (path.starts_with("/")) return std::string(path);
  char directory[4096];
  if (getcwd(directory, sizeof directory) == nullptr) return {};
  std::string absolute(directory);
  if (!absolute.ends_with("/")) absolute += '/';
  return absolute.append(path);
}

CFURLRef NewFileUrl(std::string_view path, bool directory) {
  std::string absolute = AbsolutePath(path);
  if (absolute.empty()) return nullptr;
  std::string text(kFilePrefix);
  text += cf::url::PercentEncode(absolute, true);
  if (directory && !text.ends_with("/")) text += '/';
  return cf::NewUrl(text, nullptr);
}

}  // namespace

extern "C" CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8 *buffer,
                                                            CFIndex bufLen, Boolean isDirectory) {
  if (buffer == nullptr || bufLen <= 0) return nullptr;
  std::string_view path(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(bufLen));
  return NewFileUrl(path, isDirectory != 0);
}

extern "C" CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                                  CFURLPathStyle pathStyle, Boolean isDirectory) {
  if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  const char *path = cf::UrlTextOf(filePath, "CFURLCreateWithFileSystemPath");
  if (path == nullptr || *path == '\0') return nullptr;
  return NewFileUrl(path, isDirectory != 0);
}

extern "C" Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                    UInt8 *buffer, CFIndex maxBufLen) {
  if (url == nullptr || buffer == nullptr || maxBufLen <= 0) return false;
  const cf::UrlIvars &u = cf::CheckedUrl(url, "CFURLGetFileSystemRepresentation");
  std::string_view text = resolveAgainstBase ? u.resolved() : u.own();
  const cf::url::Parts &parts = resolveAgainstBase ? u.absolute_parts : u.parts;
  // A relative URL is a file URL when its base is one.
  if (!cf::url::IsFileScheme(u.absolute_parts.scheme.in(u.resolved()))) return false;
  std::string path = cf::url::PercentDecode(parts.path.in(text));
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.find('\0') != std::string::npos) return false;
  if (path.size() + 1 > static_cast<std::size_t>(maxBufLen)) return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}
