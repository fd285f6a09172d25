#include "plugin_fixture.hpp"

#include "core/environment.h"

extern "C" void REALPluginMain(REALResolver resolver);

namespace qvxtest {

void RegisterLinkedPluginOnce(bool warm_environment) {
  static bool registered = false;
  if (!registered) {
    LoadBundleOnce("QVXFamily.so");
    REALPluginMain(host::Host::instance().resolver());
    registered = true;
  }
  if (warm_environment) EnsureCocoaEnvironment();
}

}  // namespace qvxtest
