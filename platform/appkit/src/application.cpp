// NSApplicationLoad and the one NSApplication of the process.
#include <atomic>

#include "AppKit/NSApplication.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"

extern "C" {
NSApplication *NSApp = nullptr;
}

namespace {

std::atomic<bool> application_loaded{false};
Class application_class = nullptr;

// Made once, thread-safely; kept for the life of the process. Nil only when the first
// attempt could not allocate it, and then the next call tries again.
id SharedApplication(id, SEL) {
  static std::atomic<id> shared{nullptr};
  id found = shared.load(std::memory_order_acquire);
  if (found != nullptr) return found;
  id made = class_createInstance(application_class, 0);
  if (made == nullptr) return nullptr;
  id expected = nullptr;
  if (!shared.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    objc_release(made);
    return expected;
  }
  NSApp = made;
  return made;
}

}  // namespace

extern "C" BOOL NSApplicationLoad(void) {
  application_loaded.store(true, std::memory_order_release);
  return YES;
}

namespace appkit {

bool ApplicationLoaded() { return application_loaded.load(std::memory_order_acquire); }

void RegisterApplicationClass() {
  Class root = objc_getClass("NSObject");
  application_class =
      cf::DefineClass({"NSApplication",
                       root,
                       0,
                       {},
                       {{"sharedApplication", cf::Imp(SharedApplication), "@8@0:4"}}});
}

}  // namespace appkit
