/*
 * Loads the sibling bundle and gives its tests access to the registry it publishes, which is
 * reached through a Gestalt value that carries the dictionary's address.
 */
#include "sibling_fixture.hpp"

#include <cstdint>

#include "CoreServices/CoreServices.h"
#include "family/registry_dictionary.h"

namespace qvxtest {

void SiblingTest::SetUpTestSuite() {
  LoadBundleOnce("QVXFamily.so");
  // The first wrapper publishes the registry, which then lives for the process.
  host::Host::instance().make("NSColorQVX");
}

CFMutableDictionaryRef SiblingTest::Registry() {
  SInt32 published = 0;
  if (Gestalt(kRegistryGestaltSelector, &published) != noErr) return nullptr;
  return reinterpret_cast<CFMutableDictionaryRef>(static_cast<std::uintptr_t>(published));
}

// Nil means either no registry yet or no entry for the object.
REALobject SiblingTest::RegisteredWrapper(id object) {
  CFMutableDictionaryRef registry = Registry();
  if (registry == nullptr) return nullptr;
  return static_cast<REALobject>(const_cast<void *>(CFDictionaryGetValue(registry, object)));
}

}  // namespace qvxtest
