#include "command_library.hpp"

#include <dlfcn.h>

#include "paths.hpp"

namespace qvx {

Status run_from_library(const Command &command, const std::vector<std::string> &args) {
  std::string path = program_install_folder() + "/lib/libqvxcommands.so";
  // The library stays loaded until the process ends: the bundles it loads depend on it.
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return fail(std::string("cannot load the commands: ") + dlerror());
  auto entry = reinterpret_cast<CommandEntry>(dlsym(library, command.entry));
  if (entry == nullptr) return fail(path + " has no entry " + command.entry);
  return static_cast<Status>(entry(&args));
}

}  // namespace qvx
