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
  host::Host &host = host::Host::instance();
  for (const char *name : kBundles) {
    const std::size_t before = host.classes().size();
    host::LoadResult loaded = host.load_bundle(folder + "/" + name);
    if (!loaded) return loaded.error;
    // Each bundle brings classes; one that could register none (a host without the entry it
    // registers them with) leaves nothing to use.
    if (host.classes().size() == before) return std::string(name) + " registered no class";
  }
  return {};
}

}  // namespace qvx
