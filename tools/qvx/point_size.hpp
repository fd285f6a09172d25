// Giving an image a size in points without drawing it anew, through the "setSize" rows of
// NSImageQVX and of each of its NSImageRepQVX representations: the pixels stay as they are, and
// PNG, JPEG, TIFF and BMP files state the resolution the size implies, 72 x pixels / points.
#pragma once

#include <cstdint>
#include <string>

#include "convert_options.hpp"
#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

struct PixelSize {
  int32_t wide = 0;
  int32_t high = 0;
};

// The reason when a row raised, else empty.
std::string set_point_size(const host::Object &image, const ScaleRequest &points);

// The image's size in points.
Outcome<ScaleRequest> point_size_of(const host::Object &image);

// The pixel size of the image's first representation; a failure when it has none.
Outcome<PixelSize> first_pixel_size(const host::Object &image);

}  // namespace qvx
