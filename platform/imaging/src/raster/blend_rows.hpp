// Row loops of the compositor that pixman has no operator for: PlusDarker, blending a result
// into the destination by coverage, and plain copies and fills. Blocks are w × h pixels, each
// side with its own row bytes, both in the same byte order.
#pragma once

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging::raster {

struct PixelBlock {
  std::uint8_t *data;  // top-left pixel
  std::int32_t row_bytes;
};

// dst = PlusDarker(src, dst): Ra = min(255, Sa + Da), Rc = max(0, Ra − ((Sa − Sc) + (Da − Dc))).
void plus_darker_rows(PixelBlock src, PixelBlock dst, std::int32_t w, std::int32_t h,
                      PixelOrder order);

// dst = round((dst × (255 − cover) + result × cover) / 255), byte by byte.
void blend_by_cover(PixelBlock result, PixelBlock dst, std::int32_t w, std::int32_t h, int cover);

void copy_rows(PixelBlock src, PixelBlock dst, std::int32_t w, std::int32_t h);
void fill_rows(PixelBlock dst, std::int32_t w, std::int32_t h, std::uint32_t pixel);

}  // namespace imaging::raster
