// Byte arithmetic shared by the pixel loops: exact rounded products and quotients of 8-bit
// values, and where each channel sits in a pixel of either byte order.
#pragma once

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging::raster {

// round(a × b / 255) for bytes a and b, exact for every pair.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
  std::uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// round(v × 255 / 65535) for a 16-bit sample, exact for every value.
inline std::uint32_t narrow16(std::uint32_t v) { return (v * 255 + 32895) >> 16; }

// Byte offsets of the channels inside one pixel.
struct Channels {
  int a, r, g, b;
};

constexpr Channels channels_of(PixelOrder order) {
  return order == PixelOrder::ARGB ? Channels{0, 1, 2, 3} : Channels{3, 2, 1, 0};
}

// The table of round(c × 255 / a) (255 at most, 0 where a is 0), indexed [a][c].
const std::uint8_t (&unpremultiply_table())[256][256];

}  // namespace imaging::raster
