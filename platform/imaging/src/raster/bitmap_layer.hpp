// The layer of a draw that moves a bitmap's pixels by whole pixels, unscaled: each band's rows
// converted from the bitmap as they are needed, so the draw reads the bitmap without a converted
// copy of all of it. The rows are the ones surface_from_bitmap would make, and pixels outside
// the maps' range take the nearest edge pixel, as pixman's padding does.
#pragma once

#include "bitmap_rows.hpp"
#include "geometry.hpp"
#include "layer.hpp"

namespace imaging::raster {

class BitmapLayer : public Layer {
 public:
  // `bitmap` must be readable and outlive the layer; region pixel (i, j) shows bitmap pixel
  // (x.pixel_begin + shift_x + i, y.pixel_begin + shift_y + j).
  BitmapLayer(const Bitmap &bitmap, const AxisMap &x, const AxisMap &y, std::int32_t shift_x,
              std::int32_t shift_y);

  bool prepare(PixelOrder order) override;
  void render(const Box &box, const Target &target) override;
  bool opaque() const override { return !bitmap_.has_alpha; }

 private:
  void render_row(std::int32_t region_x, std::int32_t region_y, std::int32_t count,
                  std::uint8_t *out);

  const Bitmap &bitmap_;
  bool rgb8_;  // 8-bit RGB without alpha, converted straight from its rows
  BitmapRowReader reader_;
  AxisMap x_, y_;
  std::int32_t shift_x_, shift_y_;
  PixelOrder order_ = PixelOrder::Native;
};

}  // namespace imaging::raster
