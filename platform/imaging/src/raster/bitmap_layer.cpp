/*
 * Produces surface pixels for a box of the region straight from bitmap rows, displaced by whole
 * pixels. prepare must succeed before render, since it sets the byte order and takes the reader's
 * row buffers. render goes row by row through render_row, which converts plain 8-bit RGB directly
 * and sends other formats through the reader's RGBA row.
 */
#include "bitmap_layer.hpp"

#include <algorithm>
#include <cstring>

#include "surface_rows.hpp"

namespace imaging::raster {

BitmapLayer::BitmapLayer(const Bitmap &bitmap, const AxisMap &x, const AxisMap &y,
                         std::int32_t shift_x, std::int32_t shift_y)
    : bitmap_(bitmap),
      rgb8_(rgb8_rows(bitmap)),
      reader_(bitmap),
      x_(x),
      y_(y),
      shift_x_(shift_x),
      shift_y_(shift_y) {}

bool BitmapLayer::prepare(PixelOrder order) {
  order_ = order;
  return reader_.prepare();
}

void BitmapLayer::render(const Box &box, const Target &target) {
  // Output starts at the target's row 0 and column 0 wherever the box lies in the region.
  for (std::int32_t j = 0; j < box.height; ++j) {
    render_row(box.x, box.y + j, box.width, target.surface->row(j));
  }
}

// `count` pixels from region pixel (region_x, region_y): the columns inside the map's range
// converted, those outside it copies of its first or last pixel.
void BitmapLayer::render_row(std::int32_t region_x, std::int32_t region_y, std::int32_t count,
                             std::uint8_t *out) {
  const std::int32_t last_row = y_.pixel_end - 1;
  // Region rows above or below the map's range repeat its first or last row.
  const std::int32_t row =
      std::clamp(y_.pixel_begin + shift_y_ + region_y, y_.pixel_begin, last_row);
  const std::uint8_t *rgba = rgb8_ ? bitmap_.row(row) : reader_.rgba_row(row);
  auto convert = [&](std::int32_t column, std::int32_t n, std::uint8_t *to) {
    if (rgb8_) {
      rgb_to_surface_row(rgba + std::size_t(column) * 3, n, order_, to);
    } else {
      rgba_to_surface_row(rgba + std::size_t(column) * 4, n, reader_.premultiplied(), order_, to);
    }
  };
  const std::int32_t first = x_.pixel_begin + shift_x_ + region_x;  // bitmap column of out[0]
  const std::int32_t left = std::clamp(x_.pixel_begin - first, 0, count);
  // The limit count − left makes the three parts add up to count even when the run misses the
  // range entirely. For range 0 to 10, first = −2 and count = 15, left is 2, right is 3 and inside
  // is 10.
  const std::int32_t right = std::clamp(first + count - x_.pixel_end, 0, count - left);
  const std::int32_t inside = count - left - right;
  if (inside > 0) convert(first + left, inside, out + std::size_t(left) * 4);
  auto pad = [&](std::int32_t column, std::int32_t from, std::int32_t n) {
    std::uint8_t pixel[4];
    // The edge pixel is converted once, then copied n times.
    convert(column, 1, pixel);
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(out + std::size_t(from + i) * 4, pixel, 4);
  };
  if (left > 0) pad(x_.pixel_begin, 0, left);
  if (right > 0) pad(x_.pixel_end - 1, left + inside, right);
}

}  // namespace imaging::raster
