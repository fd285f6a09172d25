// The CFURL C API for URLs of any scheme: creation from text, the text and base, and the
// components.
#include <string>
#include <string_view>

#include "CoreFoundation/CFURL.h"
#include "url_class.hpp"

namespace {

// A new string of UTF-8 bytes; nil when they are not UTF-8.
CFStringRef NewStringOfUtf8(std::string_view bytes) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()),
                                 static_cast<CFIndex>(bytes.size()), kCFStringEncodingUTF8, false);
}

// The host of an authority: after the user information, before the port, without the
// brackets of an IP literal.
std::string_view HostOf(std::string_view authority) {
  // Cutting up to the '@' comes first, so a colon between user name and password is not taken for
  // the port's.
  std::size_t at = authority.find('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IP literal has colons of its own, so it is cut at the bracket: "[::1]:80" has its ']' at 4,
  // and 3 characters from index 1 give "::1".
  if (authority.starts_with("[")) return authority.substr(1, authority.find(']') - 1);
  // Without a port rfind gives npos, and substr then keeps the whole text.
  return authority.substr(0, authority.rfind(':'));
}

}  // namespace

extern "C" CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
  if (URLString == nullptr) return nullptr;
  const char *text = cf::UrlTextOf(URLString, "CFURLCreateWithString");
  if (text == nullptr) return nullptr;
  return cf::NewUrl(text, baseURL);
}

extern "C" CFStringRef CFURLGetString(CFURLRef anURL) {
  if (anURL == nullptr) return nullptr;
  // The URL's own string, not retained: the caller must retain it to keep it beyond the URL.
  return cf::CheckedUrl(anURL, "CFURLGetString").string;
}

extern "C" CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  if (anURL == nullptr) return nullptr;
  return cf::CheckedUrl(anURL, "CFURLGetBaseURL").base;
}

extern "C" CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  if (relativeURL == nullptr) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(relativeURL, "CFURLCopyAbsoluteURL");
  // Without a base the URL itself is the answer, retained so that the caller owns a reference on
  // this path too.
  if (u.base == nullptr) return static_cast<CFURLRef>(CFRetain(relativeURL));
  return cf::NewUrl(u.resolved(), nullptr);
}

extern "C" CFStringRef CFURLCopyScheme(CFURLRef anURL) {
  if (anURL == nullptr) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(anURL, "CFURLCopyScheme");
  if (!u.absolute_parts.scheme.present) return nullptr;
  // Parts are offsets into one particular text: absolute_parts go with resolved(), parts with
  // own(). Mixing them would cut out the wrong bytes.
  return NewStringOfUtf8(u.absolute_parts.scheme.in(u.resolved()));
}

extern "C" CFStringRef CFURLCopyHostName(CFURLRef anURL) {
  if (anURL == nullptr) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(anURL, "CFURLCopyHostName");
  if (!u.absolute_parts.authority.present) return nullptr;
  std::string_view host = HostOf(u.absolute_parts.authority.in(u.resolved()));
  return host.empty() ? nullptr : NewStringOfUtf8(cf::url::PercentDecode(host));
}

extern "C" CFStringRef CFURLCopyPath(CFURLRef anURL) {
  if (anURL == nullptr) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(anURL, "CFURLCopyPath");
  // The path as this URL writes it, not resolved against the base; a trailing slash stays.
  return NewStringOfUtf8(cf::url::PercentDecode(u.parts.path.in(u.own())));
}

extern "C" CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  if (anURL == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(anURL, "CFURLCopyFileSystemPath");
  std::string path = cf::url::PercentDecode(u.absolute_parts.path.in(u.resolved()));
  // "/tmp/" becomes "/tmp", while the root "/" stays as it is.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return NewStringOfUtf8(path);
}

extern "C" Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  if (anURL == nullptr) return false;
  const cf::UrlIvars &u = cf::CheckedUrl(anURL, "CFURLHasDirectoryPath");
  // Looks at the path alone, still encoded: a query after the slash does not matter, and a final
  // "%2F" does not count.
  return u.absolute_parts.path.in(u.resolved()).ends_with("/");
}

extern "C" CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                                          CFStringRef pathComponent,
                                                          Boolean isDirectory) {
  if (url == nullptr || pathComponent == nullptr) return nullptr;
  const cf::UrlIvars &u = cf::CheckedUrl(url, "CFURLCreateCopyAppendingPathComponent");
  const char *component = cf::UrlTextOf(pathComponent, "CFURLCreateCopyAppendingPathComponent");
  if (component == nullptr || *component == '\0') return nullptr;
  std::string_view own = u.own();
  std::size_t path_end = u.parts.path.start + u.parts.path.length;
  std::string text(own.substr(0, path_end));
  if (!text.ends_with("/")) text += '/';
  text += cf::url::PercentEncode(component, true);
  if (isDirectory && !text.ends_with("/")) text += '/';
  text += own.substr(path_end);
  // Built from the URL's own text and given the same base, so a relative URL stays relative.
  return cf::NewUrl(text, u.base);
}
