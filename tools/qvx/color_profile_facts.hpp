// The colour profile "qvx info" names: the ICC profile that the image's first representation
// carries (its NSImageColorSyncProfileData), read through the image the NSImageQVX object holds,
// and described with lcms2: its description, colour space and size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

struct ColorProfileFacts {
  std::string description;  // e.g. "Adobe RGB (1998)"; empty when the profile names none
  std::string color_space;  // "RGB", "Gray", "CMYK" or lcms2's four-letter signature
  std::size_t size = 0;     // bytes
};

// Nothing when the image holds no representation or its first one carries no profile; the
// reason when Cocoa raised on the way or its key could not be made.
Outcome<std::optional<ColorProfileFacts>> read_color_profile(const host::Object &image);

}  // namespace qvx
