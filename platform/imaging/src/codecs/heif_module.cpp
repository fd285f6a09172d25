// HEIF decoding lives in a module of its own, libimaging_heif.so beside this library: libheif
// brings its HEVC and AV1 codecs with it (libde265, libx265, libaom, libdav1d), whose start-up
// every program using the pixel engine would otherwise pay, HEIF file or not. The module is
// opened at the first HEIF decode and kept.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "codecs/heif.hpp"

namespace imaging::codec {
namespace {

using DecodeHeif = void (*)(const std::uint8_t *, std::size_t, DecodeJob *, Decoded *, Result<> *);

struct HeifModule {
  DecodeHeif decode = nullptr;
  std::string problem;  // why it could not be opened
};

// The folder of this library, from where the dynamic linker mapped it.
std::string own_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&own_folder), &info) == 0 || info.dli_fname == nullptr) {
    return ".";
  }
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

const HeifModule &heif_module() {
  static HeifModule module;
  static std::once_flag opened;
  std::call_once(opened, [] {
    const std::string path = own_folder() + "/libimaging_heif.so";
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char *why = dlerror();
      module.problem = "HEIF support could not be opened: " + std::string(why ? why : path);
      return;
    }
    module.decode = reinterpret_cast<DecodeHeif>(dlsym(library, "qvx_imaging_decode_heif"));
    if (module.decode == nullptr) module.problem = "HEIF support lacks its decoder";
  });
  return module;
}

}  // namespace

Result<> decode_heif(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  const HeifModule &module = heif_module();
  if (module.decode == nullptr) return unsupported(module.problem);
  Result<> result;
  module.decode(bytes, size, &job, &out, &result);
  return result;
}

}  // namespace imaging::codec
