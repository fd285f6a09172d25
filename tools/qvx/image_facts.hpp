// What "qvx info" reports of a loaded image, read through the rows of NSImageQVX and
// NSImageRepQVX: the point size, the representations and each one's attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color_profile_facts.hpp"
#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

struct RepresentationFacts {
  int32_t pixels_wide = 0;
  int32_t pixels_high = 0;
  int32_t bits_per_sample = 0;
  std::string color_space_name;
  bool has_alpha = false;
  bool is_opaque = false;
  double width = 0;  // points
  double height = 0;
};

struct ImageFacts {
  double width = 0;  // points
  double height = 0;
  int32_t representations_count = 0;
  std::vector<RepresentationFacts> representations;
  std::optional<ColorProfileFacts> color_profile;  // the first representation's
};

Outcome<ImageFacts> read_image_facts(const host::Object &image);

// Every representation of a loaded image, as NSImageRepQVX objects: at least one, as many as
// the image counts, none nil; anything else is one lost on the way and fails.
Outcome<host::Array> image_representations(const host::Object &image);

}  // namespace qvx
