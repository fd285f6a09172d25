// Everything a row can leave behind: host objects, strings and arrays and Cocoa objects (as
// the bundle fixture counts them), and besides them offscreen worlds, bitmap contexts, colour
// spaces, icon refs, pictures, folder items, the autorelease pool stack and the focus.
#pragma once

#include <cstddef>
#include <string>

#include "alive.hpp"

namespace sweep {

struct Remains {
  qvxtest::Alive alive;
  std::size_t worlds = 0;
  std::size_t contexts = 0;
  std::size_t color_spaces = 0;
  std::size_t icon_refs = 0;
  std::size_t pictures = 0;
  std::size_t folder_items = 0;
  std::size_t pool_depth = 0;
  bool focused = false;  // a current graphics context
  bool operator==(const Remains &) const = default;
  std::string describe() const;
};

Remains RemainsNow();

}  // namespace sweep
