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

void WritePremultiplied(const imaging::Surface &surface, const imaging::Bitmap &target) {
  for (std::int32_t y = 0; y < surface.height; ++y) {
    imaging::premultiplied_rgba_row(surface, y, target.row(y));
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
