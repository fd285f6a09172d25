// What is alive in the process, for checks that a piece of work left nothing behind: host
// objects, strings and arrays, and Cocoa objects by class (constant strings left out, since
// they live for the process once first used). Used by the bundle fixture and the fuzz targets.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "host/counts.hpp"

namespace qvxtest {

struct Alive {
  host::Counts host;
  std::map<std::string, std::size_t> cocoa;
  bool operator==(const Alive &) const = default;
  std::string describe() const;
};
Alive AliveNow();

}  // namespace qvxtest
