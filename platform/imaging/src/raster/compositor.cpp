#include "compositor.hpp"

#include <algorithm>

namespace imaging::raster {
namespace {

// About 256 KiB of layer per band: small enough for the cache, large enough that per-band
// costs vanish.
constexpr std::int32_t kBandPixels = 1 << 16;

int combined_cover(int a, int b) { return (a * b + 127) / 255; }

}  // namespace

Compositor::Compositor(const Surface &destination, const PixelRun &columns, const PixelRun &rows,
                       int operation)
    : destination_(destination), columns_(columns), rows_(rows) {
  use_pixman_ = pixman_operator(operation, op_);
  column_count_ = segments_of(columns_, column_segments_);
  band_rows_ = std::clamp(kBandPixels / width(), 1, height());
}

bool Compositor::prepare() {
  const PixelOrder order = destination_.order;
  region_image_ = image_over(destination_, columns_.begin, rows_.begin, width(), height());
  if (!region_image_ || !make_surface(layer_, width(), band_rows_, order)) return false;
  layer_image_ = image_over(layer_, 0, 0, width(), band_rows_);
  if (!layer_image_) return false;
  const bool partial = columns_.first_cover < 255 || columns_.last_cover < 255 ||
                       rows_.first_cover < 255 || rows_.last_cover < 255;
  if (!partial) return true;
  if (!make_surface(blend_, width(), band_rows_, order)) return false;
  blend_image_ = image_over(blend_, 0, 0, width(), band_rows_);
  return bool(blend_image_);
}

void Compositor::run(Layer &layer) {
  Segment rows[3];
  const int count = segments_of(rows_, rows);
  for (int s = 0; s < count; ++s) {
    const std::int32_t end = rows[s].start + rows[s].length;
    for (std::int32_t y = rows[s].start; y < end; y += band_rows_) {
      run_band(layer, y, std::min(band_rows_, end - y), rows[s].cover);
    }
  }
}

// True when the band's result is the layer itself: whole pixels across the full width under an
// operation that puts down an opaque source as it is.
bool Compositor::renders_in_place(const Layer &layer, int row_cover) const {
  return (op_ == PIXMAN_OP_SRC || op_ == PIXMAN_OP_OVER) && use_pixman_ && layer.opaque() &&
         row_cover == 255 && column_count_ == 1 && column_segments_[0].cover == 255;
}

// An opaque layer under Copy or SourceOver is rendered straight into the destination; whole
// pixels go straight from a layer pixman can composite to the destination; everything else is
// rendered into the band first.
void Compositor::run_band(Layer &layer, std::int32_t y, std::int32_t h, int row_cover) {
  if (renders_in_place(layer, row_cover)) {
    Surface rows = destination_;
    rows.data = region_block(0, y).data;
    rows.width = width();
    rows.height = h;
    layer.render({0, y, width(), h}, {&rows, nullptr});
    return;
  }
  const bool direct = use_pixman_ && layer.can_composite() && row_cover == 255;
  if (!direct) layer.render({0, y, width(), h}, {&layer_, layer_image_.get()});
  for (int c = 0; c < column_count_; ++c) {
    const Segment &seg = column_segments_[c];
    const Box box{seg.start, y, seg.length, h};
    if (direct && seg.cover == 255) {
      layer.composite(op_, box, region_image_.get(), box.x, box.y);
      continue;
    }
    if (direct) layer.render(box, {&layer_, layer_image_.get()});
    compose(direct ? 0 : seg.start, box, combined_cover(seg.cover, row_cover));
  }
}

// The layer's pixels from column layer_x of the band onto `box` of the region.
void Compositor::compose(std::int32_t layer_x, const Box &box, int cover) {
  if (cover == 0) return;
  PixelBlock dst = region_block(box.x, box.y);
  if (cover == 255) {
    apply(layer_x, region_image_.get(), dst, box.x, box.y, box);
    return;
  }
  PixelBlock copy{blend_.data, blend_.row_bytes};
  copy_rows(dst, copy, box.width, box.height);
  apply(layer_x, blend_image_.get(), copy, 0, 0, box);
  blend_by_cover(copy, dst, box.width, box.height, cover);
}

void Compositor::apply(std::int32_t layer_x, pixman_image_t *dst_image, PixelBlock dst,
                       std::int32_t dst_x, std::int32_t dst_y, const Box &box) {
  if (use_pixman_) {
    pixman_image_composite32(op_, layer_image_.get(), nullptr, dst_image, layer_x, 0, 0, 0, dst_x,
                             dst_y, box.width, box.height);
    return;
  }
  PixelBlock src{layer_.pixel(layer_x, 0), layer_.row_bytes};
  plus_darker_rows(src, dst, box.width, box.height, destination_.order);
}

PixelBlock Compositor::region_block(std::int32_t x, std::int32_t y) const {
  return {destination_.pixel(columns_.begin + x, rows_.begin + y), destination_.row_bytes};
}

}  // namespace imaging::raster
