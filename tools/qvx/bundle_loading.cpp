#include "bundle_loading.hpp"

#include <cstdlib>

#include "host/host.hpp"
#include "paths.hpp"

namespace qvx {
namespace {

constexpr const char *kBundles[] = {"QVXFamily.so", "NSImageQVX.so"};

}  // namespace

std::string bundle_folder() {
  const char *chosen = std::getenv("QVX_BUNDLE_DIR");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return program_install_folder() + "/lib";
}

std::string load_family_bundles() {
  std::string folder = bundle_folder();
  for (const char *name : kBundles) {
    host::LoadResult loaded = host::Host::instance().load_bundle(folder + "/" + name);
    if (!loaded) return loaded.error;
  }
  return {};
}

}  // namespace qvx
