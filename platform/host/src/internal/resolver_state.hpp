// The entries the resolver is told to answer nil for, so that a bundle's roads for a host
// without an entry can be tested.
#pragma once

#include <string>
#include <vector>

namespace host::detail {

void deny_entries(const std::vector<std::string> &names);
void allow_all_entries();

}  // namespace host::detail
