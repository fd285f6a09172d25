#include "color_layer.hpp"

#include <lcms2.h>

#include <algorithm>

namespace imaging::raster {
namespace {

// The lcms2 format of a surface's pixels, in their own profile's colour space (RGB or grey
// sources are drawn as RGB surfaces; CMYK sources were made RGB by the codecs' formula only
// when they carry no profile, so a drawn surface is always RGB).
// Translucent pixels have their colour divided by alpha here, not by lcms2: its premultiplied
// 8-bit formats come out wrong on the optimised 8-bit paths.
color::Format SurfaceFormat(PixelOrder order) {
  return order == PixelOrder::ARGB ? TYPE_ARGB_8 : TYPE_BGRA_8;  // BGRA: 0xAARRGGBB words
}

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
  transform_ = nullptr;
  if (profile_.space == ColorModel::RGB) {
    const color::Format format = SurfaceFormat(order);
    transform_ = color::to_srgb(profile_, format, format);
    alpha_at_ = alpha_offset(order);
  }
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
