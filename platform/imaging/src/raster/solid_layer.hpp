// The layer of a fill: one premultiplied colour everywhere.
#pragma once

#include "layer.hpp"
#include "pixman_bridge.hpp"

namespace imaging::raster {

class SolidLayer : public Layer {
 public:
  // `argb`: the premultiplied colour's bytes as alpha, red, green, blue.
  explicit SolidLayer(const std::uint8_t (&argb)[4]);

  bool prepare(PixelOrder order) override;
  void render(const Box &box, const Target &target) override;
  bool can_composite() const override { return true; }
  void composite(pixman_op_t op, const Box &box, pixman_image_t *dest, std::int32_t dest_x,
                 std::int32_t dest_y) override;

 private:
  std::uint8_t argb_[4];
  std::uint32_t pixel_ = 0;  // in the prepared order
  PixmanImage image_;
};

}  // namespace imaging::raster
