#include "color_layer.hpp"

#include <algorithm>

namespace imaging::raster {
namespace {

// Translucent pixels have their colour divided by alpha here, not by lcms2: its premultiplied
// 8-bit formats come out wrong on the optimised 8-bit paths.
// Colour divided by alpha (straight), or multiplied back, in place over `count` pixels.
void unpremultiply(std::uint8_t *row, std::int32_t count, int alpha_at) {
  for (std::int32_t i = 0; i < count; ++i, row += 4) {
    const int a = row[alpha_at];
    if (a == 255 || a == 0) continue;
    for (int c = 0; c < 4; ++c) {
      if (c != alpha_at) row[c] = std::uint8_t(std::min(255, (row[c] * 255 + a / 2) / a));
    }
  }
}

void premultiply(std::uint8_t *row, std::int32_t count, int alpha_at) {
  for (std::int32_t i = 0; i < count; ++i, row += 4) {
    const int a = row[alpha_at];
    if (a == 255) continue;
    for (int c = 0; c < 4; ++c) {
      if (c != alpha_at) row[c] = std::uint8_t((row[c] * a + 127) / 255);
    }
  }
}

}  // namespace

bool ColorLayer::prepare(PixelOrder order) {
  if (!inner_.prepare(order)) return false;
  transform_ = color::surface_to_srgb(profile_, order);
  alpha_at_ = alpha_offset(order);
  return true;
}

void ColorLayer::render(const Box &box, const Target &target) {
  inner_.render(box, target);
  if (!transform_) return;
  const Surface &s = *target.surface;
  const bool opaque = inner_.opaque();
  for (std::int32_t j = 0; j < box.height; ++j) {
    std::uint8_t *row = s.row(j);
    if (!opaque) unpremultiply(row, box.width, alpha_at_);
    transform_->convert(row, row, std::uint32_t(box.width));
    if (!opaque) premultiply(row, box.width, alpha_at_);
  }
}

}  // namespace imaging::raster
