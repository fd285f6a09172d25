/*
 * Keeps one process-wide map from Cocoa objects to their wrappers, found through Gestalt so that
 * separately loaded bundles reach the same dictionary. The first caller creates and publishes it;
 * later callers turn the published integer back into a pointer. Because entries hold no
 * references, a wrapper has to be taken out before it or its object goes away, or a lookup would
 * give a dangling address.
 */
#include "family/registry_dictionary.h"

#include "CoreServices/CoreServices.h"

namespace {

// Keys and values are addresses: no reference is taken, equality is identity, the hash is the
// address itself.
const void *RetainNothing(CFAllocatorRef, const void *value) { return value; }
void ReleaseNothing(CFAllocatorRef, const void *) {}
CFStringRef DescribeAsObject(const void *) { return CFSTR("object"); }
Boolean SameAddress(const void *a, const void *b) { return a == b; }
CFHashCode AddressHash(const void *value) {
  return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(value));
}

// These callbacks live in the bundle that creates the dictionary, yet they run for every bundle
// that uses it.
const CFDictionaryKeyCallBacks kKeyCallBacks = {
    0, RetainNothing, ReleaseNothing, DescribeAsObject, SameAddress, AddressHash,
};
const CFDictionaryValueCallBacks kValueCallBacks = {
    0, RetainNothing, ReleaseNothing, DescribeAsObject, SameAddress,
};

}  // namespace

// The registry's address is published as a Gestalt value, a 32-bit integer.
static_assert(sizeof(CFMutableDictionaryRef) == sizeof(SInt32),
              "the registry's address is published in 32 bits");

CFMutableDictionaryRef FindOrPublishRegistry() {
  SInt32 published = 0;
  if (Gestalt(kRegistryGestaltSelector, &published) == noErr) {
    // The round trip keeps all 32 bits: an address of 0x90000000 is published as a negative SInt32
    // and comes back unchanged.
    return reinterpret_cast<CFMutableDictionaryRef>(static_cast<uintptr_t>(published));
  }
  CFMutableDictionaryRef registry = CFDictionaryCreateMutable(
      kCFAllocatorDefault, kRegistryCapacity, &kKeyCallBacks, &kValueCallBacks);
  if (registry != nullptr) {
    SetGestaltValue(kRegistryGestaltSelector,
                    static_cast<SInt32>(reinterpret_cast<uintptr_t>(registry)));
  }
  return registry;
}

void RegistryEnter(CFMutableDictionaryRef registry, id object, REALobject wrapper) {
  if (registry == nullptr || object == nullptr) return;
  CFDictionaryAddValue(registry, object, wrapper);
}

void RegistryLeave(CFMutableDictionaryRef registry, id object, REALobject wrapper) {
  // If wrapper A is entered for an object and wrapper B, holding the same object, leaves, the
  // lookup gives A and the entry stays.
  if (wrapper != nullptr && RegistryLookup(registry, object) == wrapper) {
    CFDictionaryRemoveValue(registry, object);
  }
}

REALobject RegistryLookup(CFMutableDictionaryRef registry, id object) {
  if (registry == nullptr || object == nullptr) return nullptr;
  return static_cast<REALobject>(const_cast<void *>(CFDictionaryGetValue(registry, object)));
}
