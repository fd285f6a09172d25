// Exact copies between 32-bit surfaces and premultiplied 8-bit RGBA bitmaps, so that what
// lockFocus drew keeps its premultiplied values through representations and TIFF files (the
// pixel engine's own conversions give straight alpha, which loses precision where alpha is low).
#include <cmath>

#include "image_drawing_internal.hpp"

namespace appkit {

bool DrawablePixels(NSSize size, std::int32_t &width, std::int32_t &height) {
  const double w = std::ceil(double(size.width)), h = std::ceil(double(size.height));
  if (!(w >= 1 && h >= 1 && w <= imaging::kMaxDimension && h <= imaging::kMaxDimension)) {
    return false;
  }
  if (!imaging::dimensions_allowed(std::int64_t(w), std::int64_t(h))) return false;
  width = std::int32_t(w);
  height = std::int32_t(h);
  return true;
}

void WritePremultipliedRow(const imaging::Surface &surface, std::int32_t y, std::uint8_t *out) {
  const std::uint8_t *in = surface.row(y);
  if (surface.order == imaging::PixelOrder::ARGB) {  // memory A, R, G, B
    for (std::int32_t x = 0; x < surface.width; ++x, in += 4, out += 4) {
      out[0] = in[1], out[1] = in[2], out[2] = in[3], out[3] = in[0];
    }
  } else {  // native memory B, G, R, A
    for (std::int32_t x = 0; x < surface.width; ++x, in += 4, out += 4) {
      out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
    }
  }
}

void WritePremultiplied(const imaging::Surface &surface, const imaging::Bitmap &target) {
  for (std::int32_t y = 0; y < surface.height; ++y) {
    WritePremultipliedRow(surface, y, target.row(y));
  }
}

bool PremultipliedBitmapOf(const imaging::Surface &surface, imaging::Bitmap &out) {
  imaging::Bitmap made;
  if (!imaging::surface_valid(surface) || !imaging::allocate(made, surface.width, surface.height, 8,
                                                             4, true, imaging::ColorModel::RGB)) {
    return false;
  }
  made.premultiplied = true;
  WritePremultiplied(surface, made);
  out = std::move(made);
  return true;
}

}  // namespace appkit
