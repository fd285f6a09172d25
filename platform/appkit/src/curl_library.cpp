/*
 * Loads libcurl at run time and hands out its functions through one process-wide table of
 * pointers. The first call to Curl() runs Open, and later calls reuse its result, so a failed load
 * is not retried.
 */
#include "curl_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace appkit {
namespace {

constexpr const char *kSoname = "libcurl.so.4";

// Function is deduced from the pointer being filled, so the cast follows its declared signature;
// dlsym itself checks no types.
template <class Function>
bool Resolve(void *library, const char *name, Function &out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

// The table, or false when any entry is missing; the library stays open for the process.
bool Open(CurlLibrary &table) {
  void *library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  CURLcode (*global_init)(long) = nullptr;
  if (!Resolve(library, "curl_global_init", global_init) ||
      !Resolve(library, "curl_easy_init", table.easy_init) ||
      !Resolve(library, "curl_easy_setopt", table.easy_setopt) ||
      !Resolve(library, "curl_easy_perform", table.easy_perform) ||
      !Resolve(library, "curl_easy_getinfo", table.easy_getinfo) ||
      !Resolve(library, "curl_easy_cleanup", table.easy_cleanup) ||
      !Resolve(library, "curl_easy_strerror", table.easy_strerror)) {
    // Entries already resolved now dangle, but Curl() withholds the table when Open fails.
    dlclose(library);
    return false;
  }
  return global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary *Curl() {
  static CurlLibrary table{};
  static bool opened = false;
  static std::once_flag once;
  // Threads arriving during the first call wait here until Open has finished.
  std::call_once(once, [] { opened = Open(table); });
  return opened ? &table : nullptr;
}

}  // namespace appkit
