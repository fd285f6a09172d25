// The bundle's one exported function. It keeps the resolver, announces the record format and
// registers both classes; Cocoa is not touched until the first constructor runs.
#include "bundle/class_records.h"
#include "family/host_entries.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  rb::SetResolver(resolver);
  rb::RegisterPluginVersion(kClassRecordFormat);
  rb::PluginRegisterClass(ImageClassRecord());
  rb::PluginRegisterClass(ImageRepClassRecord());
}
