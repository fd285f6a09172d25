/*
 * Works out the folder the bundles lie in and loads them from it in table order, stopping at the
 * first that fails and handing back its error.
 */
#include "bundle_loading.hpp"

#include <unistd.h>

#include <cstdlib>

#include "host/host.hpp"
#include "paths.hpp"

namespace qvx {
namespace {

constexpr const char *kBundles[] = {"QVXFamily.so", "NSImageQVX.so"};

// The folder above the one holding the program: build/ for build/bin/qvx.
std::string install_folder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "..";
  // readlink adds no terminating zero, so n supplies the length.
  return folder_of(folder_of(std::string(path, static_cast<std::size_t>(n))));
}

}  // namespace

std::string bundle_folder() {
  const char *chosen = std::getenv("QVX_BUNDLE_DIR");
  // A variable set to nothing counts as unset.
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return install_folder() + "/lib";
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
