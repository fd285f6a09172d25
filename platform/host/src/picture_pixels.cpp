// Pictures' pixels as 32-bit surfaces, whatever holds them: QuickDraw converts worlds of
// other depths, bitmaps are 32-bit already. Host pictures have no alpha of their own, so
// what DrawPicture puts down is the colour made opaque, or given the mask's alpha.
#include <cstring>

#include "QuickDraw/WorldPixels.hpp"
#include "internal/pictures.hpp"

namespace host::detail {
namespace {

bool copy_surface(const imaging::Surface &from, imaging::Surface &out) {
  imaging::Surface copy;
  if (!imaging::make_surface(copy, from.width, from.height, imaging::PixelOrder::ARGB)) {
    return false;
  }
  for (int32_t y = 0; y < from.height; ++y) {
    std::memcpy(copy.row(y), from.row(y), std::size_t(from.width) * 4);
  }
  out = std::move(copy);
  return true;
}

void make_opaque(const imaging::Surface &pixels) {
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) pixels.pixel(x, y)[0] = 255;
  }
}

uint8_t premultiply(uint8_t colour, unsigned alpha) {
  return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

// Black is opaque, white transparent: alpha is 255 minus the mask's red.
void apply_mask(const imaging::Surface &pixels, const imaging::Surface &mask) {
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) {
      uint8_t *p = pixels.pixel(x, y);
      unsigned alpha = 255u - mask.pixel(x, y)[1];
      p[0] = static_cast<uint8_t>(alpha);
      for (int i = 1; i < 4; ++i) p[i] = premultiply(p[i], alpha);
    }
  }
}

}  // namespace

bool copy_pixels(const PictureState &picture, imaging::Surface &out) {
  if (picture.kind == PictureKind::Bitmap) return copy_surface(picture.bitmap, out);
  return qd::copy_to_surface(picture.world, out);
}

bool drawable_pixels(const PictureState &picture, imaging::Surface &out) {
  imaging::Surface pixels, mask;
  if (!copy_pixels(picture, pixels)) return false;
  const PictureState *mask_state = picture.mask ? picture_state(picture.mask) : nullptr;
  if (mask_state != nullptr && copy_pixels(*mask_state, mask) && mask.width == pixels.width &&
      mask.height == pixels.height) {
    apply_mask(pixels, mask);
  } else {
    make_opaque(pixels);
  }
  out = std::move(pixels);
  return true;
}

bool write_pixels(PictureState &picture, const imaging::Surface &pixels) {
  if (picture.kind == PictureKind::World) return qd::copy_from_surface(pixels, picture.world);
  const imaging::Surface &bitmap = picture.bitmap;
  if (pixels.width != bitmap.width || pixels.height != bitmap.height) return false;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    std::memmove(bitmap.row(y), pixels.row(y), std::size_t(bitmap.width) * 4);
  }
  return true;
}

bool drawing_surface(PictureState &picture, imaging::Surface &out, bool &converted) {
  converted = false;
  if (picture.kind == PictureKind::Bitmap) {
    out = picture.bitmap;
    return true;
  }
  if (qd::surface_of(picture.world, out)) return true;
  converted = true;
  return qd::copy_to_surface(picture.world, out);
}

}  // namespace host::detail
