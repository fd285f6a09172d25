// The layer of a high-quality draw (and of nearest and bilinear draws too large for pixman's
// fixed point): the source rectangle run through a separable filter as two 1-D passes. Each
// source row the region needs is filtered horizontally once, into a ring of as many rows as the
// vertical filter spans; each output row is then the weighted sum of rows in the ring. So the
// cost is (source rows × output width × horizontal taps) + (output pixels × vertical taps),
// instead of a 2-D kernel's output pixels × horizontal × vertical taps, and memory is one window
// of filtered rows, not an intermediate image.
#pragma once

#include "filter_taps.hpp"
#include "layer.hpp"
#include "pair_taps.hpp"

namespace imaging::raster {

class FilteredLayer : public Layer {
 public:
  FilteredLayer(const Surface &source, const AxisMap &x, const AxisMap &y, std::int32_t region_w,
                std::int32_t region_h, Kernel kernel, int fraction8);

  bool prepare(PixelOrder order) override;
  void render(const Box &box, const Target &target) override;

 private:
  void filter_row(std::int32_t v, float *out);
  void emit_row(std::int32_t j, std::uint8_t *out);
  const std::uint8_t *source_row(std::int32_t v) const;

  const Surface &source_;
  AxisMap x_map_, y_map_;
  std::int32_t width_, height_;  // the region's
  Kernel kernel_;
  float scale_;        // fraction / 255 on the way out
  bool swap_ = false;  // source and output byte orders differ (each is the other reversed)
  PixelOrder order_ = PixelOrder::Native;
  FilterTaps x_taps_, y_taps_;
  PairTaps x_pairs_;
  Scratch<Lanes> line_;          // one source row, widened in pairs
  Scratch<float> ring_;          // filtered rows, row v in slot v % ring_rows_
  Scratch<const float *> rows_;  // the ring rows of one output row
  Scratch<LanesF> row_weights_;  // and their weights, times the fraction
  std::int32_t ring_rows_ = 0;
  std::int32_t next_row_ = 0;  // next virtual source row to filter
};

}  // namespace imaging::raster
