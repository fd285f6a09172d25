#include "load_failure.hpp"

#include <dlfcn.h>

namespace qvx {
namespace {

constexpr const char *kAppKit = "libappkit.so";

// An entry point of the AppKit already loaded with the bundles; nullptr when there is none.
void *appkit_entry(const char *name) {
  void *library = dlopen(kAppKit, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void *entry = dlsym(library, name);
  dlclose(library);  // only the reference NOLOAD took; the bundles keep AppKit loaded
  return entry;
}

}  // namespace

std::string last_load_failure(const std::string &otherwise) {
  using Reason = const char *(*)();
  auto reason = reinterpret_cast<Reason>(appkit_entry("QVXLastImageLoadFailure"));
  const char *text = reason != nullptr ? reason() : nullptr;
  return text != nullptr && *text != '\0' ? std::string(text) : otherwise;
}

bool set_load_limits(long timeout_ms, unsigned long long max_bytes) {
  using Set = void (*)(long, unsigned long long);
  auto set = reinterpret_cast<Set>(appkit_entry("QVXSetImageLoadLimits"));
  if (set == nullptr) return false;
  set(timeout_ms, max_bytes);
  return true;
}

}  // namespace qvx
