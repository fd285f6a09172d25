// -[NSImage initWithContentsOfURL:]: file: URLs are read from disk, http: and https: URLs
// fetched (AppKit/ResourceLoading.hpp gives the limits); any other scheme gives nil.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "AppKit/LoadFailure.hpp"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "bitmap_rep_internal.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "resource_loading.hpp"

namespace {

// The UTF-8 text of a CF string; empty for nil. CFStringGetCStringPtr may answer nil for any
// string, so the text is always copied out.
std::string TextOf(CFStringRef string) {
  if (string == nullptr) return {};
  CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string out(static_cast<std::size_t>(size), '\0');
  if (!CFStringGetCString(string, out.data(), size, kCFStringEncodingUTF8)) return {};
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

// The text of a CF string we own, released here; empty for nil.
std::string TakeText(CFStringRef string) {
  std::string out = TextOf(string);
  if (string != nullptr) CFRelease(string);
  return out;
}

std::string SchemeOf(CFURLRef url) {
  std::string scheme = TakeText(CFURLCopyScheme(url));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return scheme;
}

// A file: URL names a file of this machine: no host, or "localhost".
bool ReadFileURL(CFURLRef url, appkit::ResourceBytes &out) {
  std::string host = TakeText(CFURLCopyHostName(url));
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (!host.empty() && host != "localhost") {
    appkit::SetLastLoadFailure("a file URL of another host (" + host + ") is not read");
    return false;
  }
  std::vector<UInt8> path(4096);
  if (!CFURLGetFileSystemRepresentation(url, true, path.data(), CFIndex(path.size()))) {
    appkit::SetLastLoadFailure("the file URL names no path");
    return false;
  }
  return appkit::ReadFileBytes(reinterpret_cast<const char *>(path.data()), out);
}

bool FetchHttpURL(CFURLRef url, std::vector<std::uint8_t> &out) {
  CFURLRef absolute = CFURLCopyAbsoluteURL(url);
  if (absolute == nullptr) return false;
  std::string address = TextOf(CFURLGetString(absolute));
  CFRelease(absolute);
  if (address.empty()) {
    appkit::SetLastLoadFailure("the URL has no text");
    return false;
  }
  return appkit::FetchHttpBytes(address, out);
}

bool BytesOfURL(id object, appkit::ResourceBytes &out) {
  if (object == nullptr || !objc::is_kind_of(object, objc::cls<"NSURL">())) {
    appkit::SetLastLoadFailure("not a URL");
    return false;
  }
  CFURLRef url = reinterpret_cast<CFURLRef>(object);
  const std::string scheme = SchemeOf(url);
  if (scheme == "file") return ReadFileURL(url, out);
  if (scheme == "http" || scheme == "https") return FetchHttpURL(url, out.read);
  appkit::SetLastLoadFailure("URLs of the scheme '" + scheme + "' are not loaded");
  return false;
}

id InitWithContentsOfURL(id self, SEL, id url) {
  appkit::ResourceBytes bytes;
  if (!BytesOfURL(url, bytes)) {
    objc_release(self);
    return nullptr;
  }
  return appkit::InitImageFromResource(self, bytes);
}

}  // namespace

namespace appkit {

void RegisterImageURLLoading() {
  cf::AddInstanceMethods(ImageClass(),
                         {{"initWithContentsOfURL:", cf::Imp(InitWithContentsOfURL), "@12@0:4@8"}});
}

}  // namespace appkit
