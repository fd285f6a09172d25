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

const CFDictionaryKeyCallBacks kKeyCallBacks = {
    0, RetainNothing, ReleaseNothing, DescribeAsObject, SameAddress, AddressHash,
};
const CFDictionaryValueCallBacks kValueCallBacks = {
    0, RetainNothing, ReleaseNothing, DescribeAsObject, SameAddress,
};

}  // namespace

CFMutableDictionaryRef FindOrPublishRegistry() {
  SInt32 published = 0;
  if (Gestalt(kRegistryGestaltSelector, &published) == noErr) {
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
