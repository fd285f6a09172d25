// Loaded bundles: dlopen, then REALPluginMain with the resolver. A bundle stays loaded for
// the process, since its records and functions are in use until the end.
#pragma once

#include <string>
#include <vector>

#include "host/host.hpp"

namespace host::detail {

LoadResult load_bundle_at(const std::string &path);
std::vector<BundleInfo> loaded_bundles();

}  // namespace host::detail
