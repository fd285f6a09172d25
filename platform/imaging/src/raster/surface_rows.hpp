// Row loops between 8-bit RGBA (memory R, G, B, A) and surface pixels of either byte order:
// premultiplying on the way in, dividing alpha back out on the way out. SSE2 where the bytes
// allow it; no call per pixel.
#pragma once

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging::raster {

// Writes `count` pixels of `rgba` into `out` in `order`. With `premultiplied` false the colour is
// multiplied by alpha (rounded); with true it is kept, capped at alpha.
void rgba_to_surface_row(const std::uint8_t *rgba, std::int32_t count, bool premultiplied,
                         PixelOrder order, std::uint8_t *out);

// Writes `count` pixels of 8-bit `rgb` (opaque) into `out` in `order`: what rgba_to_surface_row
// gives for the same pixels with alpha 255.
void rgb_to_surface_row(const std::uint8_t *rgb, std::int32_t count, PixelOrder order,
                        std::uint8_t *out);

// Reads `count` surface pixels in `order` into straight (not premultiplied) RGBA or RGB bytes.
void surface_row_to_rgba(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                         std::uint8_t *rgba);
void surface_row_to_rgb(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                        std::uint8_t *rgb);
// Reads `count` surface pixels in `order` into RGBA bytes with their colour left premultiplied.
void surface_row_to_premultiplied_rgba(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                                       std::uint8_t *rgba);

}  // namespace imaging::raster
