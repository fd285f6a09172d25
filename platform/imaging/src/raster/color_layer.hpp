// The layer of a draw whose source carries a colour profile other than sRGB: another layer's
// pixels, rendered as that layer renders them (resampled, reduced, faded) and then converted
// into sRGB, the destination's space. Converting after the resampling touches only the pixels
// the draw puts down, never the source's full size.
#pragma once

#include "color/transforms.hpp"
#include "layer.hpp"

namespace imaging::raster {

class ColorLayer : public Layer {
 public:
  // `inner` and `profile` must outlive the layer.
  ColorLayer(Layer &inner, const ColorProfile &profile) : inner_(inner), profile_(profile) {}

  // Prepares the inner layer and takes the transform for pixels in `order` (alpha copied). Without
  // a transform (an sRGB profile, or one lcms2 cannot use) the layer is the inner one unchanged.
  bool prepare(PixelOrder order) override;
  void render(const Box &box, const Target &target) override;
  bool opaque() const override { return inner_.opaque(); }
  bool can_composite() const override { return !transform_ && inner_.can_composite(); }
  void composite(pixman_op_t op, const Box &box, pixman_image_t *dest, std::int32_t dest_x,
                 std::int32_t dest_y) override {
    inner_.composite(op, box, dest, dest_x, dest_y);
  }

 private:
  Layer &inner_;
  const ColorProfile &profile_;
  color::TransformRef transform_;
  int alpha_at_ = 3;
};

}  // namespace imaging::raster
