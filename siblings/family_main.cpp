// Entry of the sibling bundle: registers its three classes. The shared registry is found or
// published when the first colour wrapper needs it, so either bundle may be loaded first.
#include "family/host_entries.h"
#include "family/registry_dictionary.h"
#include "family_classes.h"

CFMutableDictionaryRef FamilyRegistry() {
  static CFMutableDictionaryRef registry = FindOrPublishRegistry();
  return registry;
}

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  rb::SetResolver(resolver);
  rb::RegisterPluginVersion(REAL_CLASS_FORMAT);
  rb::PluginRegisterClass(ColorClassRecord());
  rb::PluginRegisterClass(SizeClassRecord());
  rb::PluginRegisterClass(ExceptionClassRecord());
}
