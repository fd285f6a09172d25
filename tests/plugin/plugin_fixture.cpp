#include "plugin_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/environment.h"

extern "C" void REALPluginMain(REALResolver resolver);

namespace qvxtest {

std::string CorpusFilePath(const std::string &name) {
  const char *corpus = std::getenv("QVX_CORPUS");
  return std::string(corpus != nullptr ? corpus : "../shared/corpus") + "/" + name;
}

host::String CorpusFileBytes(const std::string &name) {
  std::ifstream in(CorpusFilePath(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  if (data.empty()) return host::String();
  return host::String::bytes(data.data(), data.size());
}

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
