// What the host has alive, so that a test can check that everything it made is gone.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "host/export.hpp"

namespace host {

struct Counts {
  std::map<std::string, std::size_t> objects;  // live host objects by class; none left out
  std::size_t strings = 0;
  std::size_t arrays = 0;
  std::size_t pending_exceptions = 0;

  HOST_API std::size_t total_objects() const;
  bool operator==(const Counts &) const = default;
  // "objects {NSImageQVX: 2}, strings 1, arrays 0, pending exceptions 0"
  HOST_API std::string describe() const;
};

HOST_API Counts current_counts();

}  // namespace host
