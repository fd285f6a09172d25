// The attributes of a loaded image that "qvx info" reports, read through the getter rows of
// NSImageQVX: validity, orientation, template flag, cache mode, name, background colour (its
// components through the NSColorQVX rows) and the caching and matching flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

struct ColorComponents {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

// One Boolean attribute: its JSON key ("isFlipped") and its value.
struct ImageFlag {
  const char *key;
  bool value = false;
};

struct ImageAttributes {
  std::vector<ImageFlag> flags;  // isValid, isFlipped, isTemplate, then the caching flags
  int32_t cache_mode = 0;
  std::string name;                           // empty when the image has none
  std::optional<ColorComponents> background;  // none when the image has no colour
};

Outcome<ImageAttributes> read_image_attributes(const host::Object &image);

// The value of the flag with `key`; false when there is none.
bool flag_value(const ImageAttributes &attributes, const char *key);

}  // namespace qvx
