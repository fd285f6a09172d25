// The layer of a nearest or bilinear draw: the source rectangle's pixels resampled by pixman,
// edge pixels extended outwards, times the fraction. pixman works in 16.16 fixed point, so this
// layer serves only draws whose coordinates fit it (fits); the others go through the filter.
#pragma once

#include "geometry.hpp"
#include "layer.hpp"
#include "pixman_bridge.hpp"

namespace imaging::raster {

class PixmanLayer : public Layer {
 public:
  PixmanLayer(const Surface &source, const AxisMap &x, const AxisMap &y, pixman_filter_t filter,
              int fraction8);

  // True when a region of region_w × region_h pixels mapped by x and y stays well inside
  // pixman's fixed-point range.
  static bool fits(const AxisMap &x, const AxisMap &y, std::int32_t region_w,
                   std::int32_t region_h);

  // True when the draw moves whole pixels without scaling or reversing them (no filter looks
  // at them); shift_x and shift_y are then the source pixel of region pixel (0, 0), counted from
  // the maps' pixel_begin.
  static bool copies_pixels(const AxisMap &x, const AxisMap &y, std::int32_t &shift_x,
                            std::int32_t &shift_y);

  bool prepare(PixelOrder order) override;
  void render(const Box &box, const Target &target) override;
  bool can_composite() const override { return true; }
  void composite(pixman_op_t op, const Box &box, pixman_image_t *dest, std::int32_t dest_x,
                 std::int32_t dest_y) override;

 private:
  bool set_mapping();

  const Surface &source_;
  AxisMap x_, y_;
  pixman_filter_t filter_;
  int fraction8_;
  PixmanImage image_;
  PixmanImage mask_;
  std::int32_t shift_x_ = 0, shift_y_ = 0;  // source offset of an untransformed draw
};

}  // namespace imaging::raster
