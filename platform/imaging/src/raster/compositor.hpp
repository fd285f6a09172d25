// The compositor: meets a layer with the destination under one operation, band by band over the
// region a draw touches. Whole pixels get the operation's result; partly covered edge pixels get
// it blended with their old value by coverage, computed on a copy so that every operation
// (also those that change pixels a transparent source covers, like Copy) treats edges alike.
// Every buffer is taken in prepare, before the first destination pixel changes.
#pragma once

#include "blend_rows.hpp"
#include "geometry.hpp"
#include "layer.hpp"
#include "pixman_bridge.hpp"
#include "scratch.hpp"

namespace imaging::raster {

class Compositor {
 public:
  Compositor(const Surface &destination, const PixelRun &columns, const PixelRun &rows,
             int operation);

  std::int32_t width() const { return columns_.length(); }
  std::int32_t height() const { return rows_.length(); }

  // Takes the scratch surfaces and pixman images; false when they cannot be had.
  bool prepare();
  // Draws the (prepared) layer into the region.
  void run(Layer &layer);

 private:
  void run_band(Layer &layer, std::int32_t y, std::int32_t h, int row_cover);
  bool renders_in_place(const Layer &layer, int row_cover) const;
  void compose(std::int32_t layer_x, const Box &box, int cover);
  void apply(std::int32_t layer_x, pixman_image_t *dst_image, PixelBlock dst, std::int32_t dst_x,
             std::int32_t dst_y, const Box &box);
  PixelBlock region_block(std::int32_t x, std::int32_t y) const;

  Surface destination_;
  PixelRun columns_, rows_;
  bool use_pixman_ = false;  // false: PlusDarker, which pixman does not have
  pixman_op_t op_ = PIXMAN_OP_SRC;
  std::int32_t band_rows_ = 1;
  Segment column_segments_[3];
  int column_count_ = 0;
  Surface layer_, blend_;  // the layer's band, and the destination copy edges are blended from
  PixmanImage region_image_, layer_image_, blend_image_;
};

}  // namespace imaging::raster
