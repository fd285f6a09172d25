// Process-wide state without locks: every entry runs on the host's thread. The guard is set
// before the set-up runs, so a call made from inside the set-up returns at once.
#include "environment.h"

#include "AppKit/AppKit.h"
#include "core/exception_bridge.h"
#include "family/host_entries.h"
#include "family/instance.h"
#include "family/registry_dictionary.h"
#include "objc/send.hpp"

namespace {

bool environment_ready = false;
CFMutableDictionaryRef registry = nullptr;
id process_pool = nullptr;  // never released: the last pool for objects autoreleased later

// Both paths leave the caller one host reference: a registered wrapper is locked once more, a new
// one keeps the reference it was made with. The class name matters only for a new wrapper.
REALobject WrapperForObject(id object, const char *class_name) {
  if (object == nullptr) return nullptr;
  if (REALobject found = RegisteredWrapper(object); found != nullptr) {
    rb::REALLockObject(found);
    return found;
  }
  REALobject wrapper = rb::PluginNewInstance(class_name);
  if (wrapper == nullptr) return nullptr;
  // The caller keeps its own reference to the object, so the wrapper needs this extra retain;
  // ReleaseHeldObject gives it back. Entering the registry here lets the next call for the same
  // object find this wrapper.
  AdoptImage(wrapper, objc::Retained<>::adopt(objc::send<id>(object, objc::sel<"retain">())));
  return wrapper;
}

}  // namespace

void EnsureCocoaEnvironment() {
  if (environment_ready) return;
  // Not cleared again, so a registry that could not be made is not tried a second time.
  environment_ready = true;
  NSApplicationLoad();
  objc::send<id>(objc::cls<"NSApplication">(), objc::sel<"sharedApplication">());
  registry = FindOrPublishRegistry();
  InstallCocoaExceptionHandler();
  id pool = objc::send<id>(objc::cls<"NSAutoreleasePool">(), objc::sel<"alloc">());
  process_pool = objc::send<id>(pool, objc::sel<"init">());
}

void EnvironmentConstructor(REALobject) { EnsureCocoaEnvironment(); }

void AdoptImage(REALobject self, objc::Retained<> image, Listing listing) {
  // leak gives up ownership without releasing, so the reference lives on in word 0 when the
  // parameter is destroyed.
  id held = image.leak();
  HeldObject(self) = held;
  if (listing == Listing::kEntered) RegistryAdd(self, held);
}

void ReleaseHeldObject(REALobject wrapper) {
  id held = HeldObject(wrapper);
  if (held == nullptr) return;
  // The entry goes first: the release may free the object, and a new object at the same address
  // would otherwise find this wrapper.
  RegistryRemove(wrapper, held);
  objc::send<void>(held, objc::sel<"release">());
}

// The registry is looked up by object, with the wrapper as the value, hence the swapped arguments.
void RegistryAdd(REALobject wrapper, id object) { RegistryEnter(registry, object, wrapper); }

void RegistryRemove(REALobject wrapper, id object) { RegistryLeave(registry, object, wrapper); }

bool HasRegistry() { return registry != nullptr; }

REALobject RegisteredWrapper(id object) { return RegistryLookup(registry, object); }

REALobject WrapperForImage(id image) { return WrapperForObject(image, family::kImageClass); }
REALobject WrapperForColor(id color) { return WrapperForObject(color, family::kColorClass); }
REALobject WrapperForImageRep(id rep) { return WrapperForObject(rep, family::kImageRepClass); }
