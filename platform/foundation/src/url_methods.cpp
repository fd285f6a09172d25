// NSURL's Foundation methods, added to Core Foundation's NSURL class and answered through the
// CFURL functions. Initialisers release the receiver +alloc made and answer the URL that CF
// makes, as NSString's do.
#include <strings.h>
#include <sys/stat.h>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/CoreFoundation.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// The cast checks nothing, so an object that comes from a caller must be tested first, as
// CreateWithString does with its base. Methods that pass self rely on being registered on NSURL.
CFURLRef AsUrl(id object) { return static_cast<CFURLRef>(object); }

// The platform raises for a nil string; so does CF here for something that is not a string.
CFStringRef CheckedText(id text, const char *method) {
  // Nil is tested before the class so that it gets its own message; the method name passed in
  // appears in either message.
  if (text == nullptr) {
    ns::Raise("NSInvalidArgumentException", "*** %s: nil string parameter", method);
  }
  if (!objc::is_kind_of(text, objc_getClass("NSString"))) {
    ns::Raise("NSInvalidArgumentException", "*** %s: not a string", method);
  }
  return static_cast<CFStringRef>(text);
}

// Shared by the class methods and the initialisers. The result follows CF's Create rule: the
// caller owns one reference, which the class methods autorelease and the initialisers hand on.
CFURLRef CreateWithString(id text, id base, const char *method) {
  CFStringRef string = CheckedText(text, method);
  // A nil base is allowed and means the text stands alone; only a non-nil object of another class
  // raises.
  if (base != nullptr && !objc::is_kind_of(base, objc_getClass("NSURL"))) {
    ns::Raise("NSInvalidArgumentException", "*** %s: the base is not a URL", method);
  }
  return CFURLCreateWithString(nullptr, string, AsUrl(base));
}

bool IsDirectoryOnDisk(CFStringRef path) {
  const char *bytes = CFStringGetCStringPtr(path, kCFStringEncodingUTF8);
  struct stat info;
  // The tests run in order, so info is read only after stat has filled it. A missing path gives
  // false. stat follows links, so a link to a folder counts as a directory.
  return bytes != nullptr && stat(bytes, &info) == 0 && S_ISDIR(info.st_mode);
}

// A negative directory means the caller did not say, so the disk is asked; otherwise the value
// decides without touching the file system. For example, -1 runs stat, 0 gives false and 1 gives
// true.
CFURLRef CreateFileUrl(id path, int directory, const char *method) {
  CFStringRef string = CheckedText(path, method);
  bool is_directory = directory < 0 ? IsDirectoryOnDisk(string) : directory != 0;
  return CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, is_directory);
}

id UrlWithString(id, SEL, id text) {
  return ns::Autoreleased(CreateWithString(text, nullptr, "+[NSURL URLWithString:]"));
}
id UrlWithStringRelative(id, SEL, id text, id base) {
  return ns::Autoreleased(CreateWithString(text, base, "+[NSURL URLWithString:relativeToURL:]"));
}
id FileUrlWithPath(id, SEL, id path) {
  return ns::Autoreleased(CreateFileUrl(path, -1, "+[NSURL fileURLWithPath:]"));
}
id FileUrlWithPathDirectory(id, SEL, id path, BOOL directory) {
  return ns::Autoreleased(CreateFileUrl(path, directory, "+[NSURL fileURLWithPath:isDirectory:]"));
}

// The receiver goes whatever happens, as it does when an initialiser raises on the platform.
template <class Make>
id Reinit(id self, Make make) {
  // Releasing before make runs means a raise inside make cannot leak the receiver. The make
  // callbacks must therefore never use self.
  objc_release(self);
  // The reference from the Create call is passed on without an autorelease, because the caller of
  // an initialiser owns its result.
  return ns::AsObject(make());
}

id InitWithString(id self, SEL, id text) {
  return Reinit(self, [&] { return CreateWithString(text, nullptr, "-[NSURL initWithString:]"); });
}
id InitWithStringRelative(id self, SEL, id text, id base) {
  return Reinit(
      self, [&] { return CreateWithString(text, base, "-[NSURL initWithString:relativeToURL:]"); });
}
id InitFileUrl(id self, SEL, id path) {
  return Reinit(self, [&] { return CreateFileUrl(path, -1, "-[NSURL initFileURLWithPath:]"); });
}
id InitFileUrlDirectory(id self, SEL, id path, BOOL directory) {
  return Reinit(self, [&] {
    return CreateFileUrl(path, directory, "-[NSURL initFileURLWithPath:isDirectory:]");
  });
}

id AppendingComponent(id self, SEL, id component) {
  CFStringRef text = CheckedText(component, "-[NSURL URLByAppendingPathComponent:]");
  // The false marks the new component as a non-directory, without looking at the disk.
  return ns::Autoreleased(CFURLCreateCopyAppendingPathComponent(nullptr, AsUrl(self), text, false));
}

id AbsoluteString(id self, SEL) {
  CFURLRef absolute = CFURLCopyAbsoluteURL(AsUrl(self));
  // CFURLGetString returns a string that the URL owns, so it is retained before the absolute URL
  // is released; the autorelease below balances that retain.
  id text = objc_retain(ns::AsObject(CFURLGetString(absolute)));
  CFRelease(absolute);
  return objc_autorelease(text);
}
// Get functions return borrowed references, so this method and BaseUrl add no autorelease; the
// Copy functions return owned ones, which must be autoreleased.
id RelativeString(id self, SEL) { return ns::AsObject(CFURLGetString(AsUrl(self))); }
id AbsoluteUrl(id self, SEL) { return ns::Autoreleased(CFURLCopyAbsoluteURL(AsUrl(self))); }
id BaseUrl(id self, SEL) { return ns::AsObject(CFURLGetBaseURL(AsUrl(self))); }
id Scheme(id self, SEL) { return ns::Autoreleased(CFURLCopyScheme(AsUrl(self))); }
id Host(id self, SEL) { return ns::Autoreleased(CFURLCopyHostName(AsUrl(self))); }
id Path(id self, SEL) {
  return ns::Autoreleased(CFURLCopyFileSystemPath(AsUrl(self), kCFURLPOSIXPathStyle));
}

BOOL IsFileUrl(id self, SEL) {
  CFStringRef scheme = CFURLCopyScheme(AsUrl(self));
  // A URL without a scheme leaves here, since CFRelease must not be given null.
  if (scheme == nullptr) return NO;
  const char *text = CFStringGetCStringPtr(scheme, kCFStringEncodingUTF8);
  // The comparison ignores case, so "FILE" matches too. It has to come before the release, because
  // text points into the scheme string.
  bool file = text != nullptr && strcasecmp(text, "file") == 0;
  CFRelease(scheme);
  return file ? YES : NO;
}

}  // namespace

namespace ns {

// Each type string must agree with its function's signature. Offsets count 4-byte pointers: in
// "@16@0:4@8c12" the receiver is at 0, the selector at 4, the path at 8 and the BOOL at 12, 16
// bytes in all.
void RegisterUrlMethods() {
  Class url = objc_getClass("NSURL");
  cf::AddInstanceMethods(
      url, {
               {"initWithString:", cf::Imp(InitWithString), "@12@0:4@8"},
               {"initWithString:relativeToURL:", cf::Imp(InitWithStringRelative), "@16@0:4@8@12"},
               {"initFileURLWithPath:", cf::Imp(InitFileUrl), "@12@0:4@8"},
               {"initFileURLWithPath:isDirectory:", cf::Imp(InitFileUrlDirectory), "@16@0:4@8c12"},
               {"URLByAppendingPathComponent:", cf::Imp(AppendingComponent), "@12@0:4@8"},
               {"absoluteString", cf::Imp(AbsoluteString), "@8@0:4"},
               {"relativeString", cf::Imp(RelativeString), "@8@0:4"},
               {"absoluteURL", cf::Imp(AbsoluteUrl), "@8@0:4"},
               {"baseURL", cf::Imp(BaseUrl), "@8@0:4"},
               {"scheme", cf::Imp(Scheme), "@8@0:4"},
               {"host", cf::Imp(Host), "@8@0:4"},
               {"path", cf::Imp(Path), "@8@0:4"},
               {"isFileURL", cf::Imp(IsFileUrl), "c8@0:4"},
           });
  // These go on the class itself, so the receiver is the class and the functions ignore it.
  cf::AddClassMethods(
      url, {
               {"URLWithString:", cf::Imp(UrlWithString), "@12@0:4@8"},
               {"URLWithString:relativeToURL:", cf::Imp(UrlWithStringRelative), "@16@0:4@8@12"},
               {"fileURLWithPath:", cf::Imp(FileUrlWithPath), "@12@0:4@8"},
               {"fileURLWithPath:isDirectory:", cf::Imp(FileUrlWithPathDirectory), "@16@0:4@8c12"},
           });
}

}  // namespace ns
