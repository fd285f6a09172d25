// AppKit's classes exist as soon as the library is loaded.
#include "appkit_internal.hpp"

namespace {

__attribute__((constructor)) void RegisterAppKit() {
  appkit::RegisterApplicationClass();
  appkit::RegisterImageClass();
}

}  // namespace
