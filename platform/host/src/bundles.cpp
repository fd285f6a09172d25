/*
 * Loads plug-in bundles with dlopen, runs their entry function with the host's resolver and keeps
 * a list of what was loaded. load_bundle_at opens the library, records it, marks it as the one
 * loading and only then calls its main, so that a RegisterPluginVersion call made from there finds
 * its entry through `loading`. Refusals noted meanwhile are picked out of the shared list of
 * registration errors. A bundle stays listed with its handle open even when its main threw.
 */
#include "internal/bundles.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "host/resolver.hpp"
#include "internal/classes.hpp"
#include "internal/entries.hpp"

namespace host::detail {
namespace {

struct LoadedBundle {
  BundleInfo info;
  void *handle;
};

std::mutex bundles_mutex;
std::vector<LoadedBundle> bundles;
// The bundle whose REALPluginMain runs, as an index into `bundles`; -1 outside loading.
long loading = -1;

std::string dl_error() {
  const char *text = dlerror();
  return text ? text : "unknown error";
}

// Both are compared because dlopen gives the same handle for one library reached by two paths.
bool already_loaded(const std::string &path, void *handle) {
  std::lock_guard<std::mutex> lock(bundles_mutex);
  for (const LoadedBundle &b : bundles) {
    if (b.info.path == path || b.handle == handle) return true;
  }
  return false;
}

// Opens the bundle and finds its entry; the message when it cannot.
std::string open_bundle(const std::string &path, void *&handle, REALPluginMainProc &main) {
  if (path.empty()) return "no bundle path given";
  if (access(path.c_str(), F_OK) != 0) return "no bundle at " + path;
  // Clears a message left by an earlier call, so that dl_error does not report it.
  dlerror();
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return "cannot load bundle " + path + ": " + dl_error();
  if (already_loaded(path, handle)) {
    // The dlopen above counted one more use of a library already open; this gives that use back
    // and the first load stays.
    dlclose(handle);
    return "bundle " + path + " is already loaded";
  }
  main = reinterpret_cast<REALPluginMainProc>(dlsym(handle, REAL_PLUGIN_MAIN_SYMBOL));
  if (main == nullptr) {
    // Read before dlclose, which may replace the message.
    std::string why = dl_error();
    dlclose(handle);
    return "bundle " + path + " has no " REAL_PLUGIN_MAIN_SYMBOL ": " + why;
  }
  return {};
}

void set_loading(long index, const std::string &path) {
  {
    std::lock_guard<std::mutex> lock(bundles_mutex);
    loading = index;
  }
  set_registering_bundle(path);
}

}  // namespace

LoadResult load_bundle_at(const std::string &path) {
  void *handle = nullptr;
  REALPluginMainProc main = nullptr;
  if (std::string problem = open_bundle(path, handle, main); !problem.empty()) {
    return LoadResult{false, problem, {}};
  }
  long index;
  {
    std::lock_guard<std::mutex> lock(bundles_mutex);
    bundles.push_back(LoadedBundle{BundleInfo{path, std::nullopt}, handle});
    index = static_cast<long>(bundles.size()) - 1;
  }
  std::size_t refusals_before = registration_errors().size();
  set_loading(index, path);
  LoadResult result{true, {}, {}};
  try {
    // bundles_mutex must not be held here, since the bundle may call RegisterPluginVersion, which
    // takes it.
    main(&resolve_entry);
  } catch (...) {
    result = LoadResult{false, REAL_PLUGIN_MAIN_SYMBOL " of " + path + " threw an exception", {}};
  }
  set_loading(-1, "");
  std::vector<std::string> refusals = registration_errors();
  // The error list also holds refusals of earlier loads: with 3 entries before and 5 after, the
  // last two are this bundle's. This runs after an exception too, so refusals made before the
  // throw are still reported.
  result.refused.assign(refusals.begin() + static_cast<long>(refusals_before), refusals.end());
  return result;
}

std::vector<BundleInfo> loaded_bundles() {
  std::lock_guard<std::mutex> lock(bundles_mutex);
  std::vector<BundleInfo> out;
  for (const LoadedBundle &b : bundles) out.push_back(b.info);
  return out;
}

}  // namespace host::detail

namespace host::entries {

// A program that links a bundle's code and runs its REALPluginMain itself (as tests of the
// plug-in do) announces a version that belongs to no loaded bundle; it is not kept.
void RegisterPluginVersion(int32_t version) {
  std::lock_guard<std::mutex> lock(detail::bundles_mutex);
  if (detail::loading < 0) return;
  detail::bundles[static_cast<std::size_t>(detail::loading)].info.version = version;
}

}  // namespace host::entries
