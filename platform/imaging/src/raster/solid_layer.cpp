/*
 * Puts one colour down in two ways: as a ready 32-bit word written straight into a scratch
 * surface, or as a solid pixman image composited into the destination. prepare builds both, so it
 * must succeed before either is used.
 */
#include "solid_layer.hpp"

#include <cstring>

#include "blend_rows.hpp"
#include "pixel_math.hpp"

namespace imaging::raster {

SolidLayer::SolidLayer(const std::uint8_t (&argb)[4]) { std::memcpy(argb_, argb, 4); }

bool SolidLayer::prepare(PixelOrder order) {
  const Channels c = channels_of(order);
  std::uint8_t bytes[4];
  bytes[c.a] = argb_[0];
  bytes[c.r] = argb_[1];
  bytes[c.g] = argb_[2];
  bytes[c.b] = argb_[3];
  // Copying bytes keeps their memory order: colour {255, 10, 20, 30} is stored as 255, 10, 20, 30
  // for ARGB and as 30, 20, 10, 255 otherwise.
  std::memcpy(&pixel_, bytes, 4);
  image_ = solid_image(argb_[0], argb_[1], argb_[2], argb_[3]);
  return bool(image_);
}

void SolidLayer::render(const Box &box, const Target &target) {
  fill_rows({target.surface->data, target.surface->row_bytes}, box.width, box.height, pixel_);
}

void SolidLayer::composite(pixman_op_t op, const Box &box, pixman_image_t *dest,
                           std::int32_t dest_x, std::int32_t dest_y) {
  pixman_image_composite32(op, image_.get(), nullptr, dest, 0, 0, 0, 0, dest_x, dest_y, box.width,
                           box.height);
}

}  // namespace imaging::raster
