// Core Foundation's classes exist as soon as the library is loaded: the load-time constructor
// registers them, after the runtime (a library this one depends on) has made NSObject.
#include <cstdio>

#include "CoreFoundation/CFString.h"
#include "dictionary_class.hpp"
#include "objc/send.hpp"
#include "string_class.hpp"
#include "url_class.hpp"

namespace {

// "<ClassName: 0x...>", the description of any object that has no better one.
id ObjectDescription(id self, SEL) {
  char text[160];
  std::snprintf(text, sizeof text, "<%s: %p>", object_getClassName(self),
                static_cast<void *>(self));
  CFStringRef made = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  return objc_autorelease(const_cast<qvx_CFString *>(made));
}

__attribute__((constructor)) void RegisterCoreFoundationClasses() {
  // Every object answers description, so that CFCopyDescription and "%@" work for any of them;
  // NSObject keeps its own if the runtime ever gives it one.
  class_addMethod(objc_getClass("NSObject"), sel_registerName("description"),
                  reinterpret_cast<IMP>(ObjectDescription), "@8@0:4");
  cf::RegisterStringClasses();
  cf::RegisterMutableStringClass();
  cf::RegisterDictionaryClasses();
  cf::RegisterUrlClass();
}

}  // namespace
