// Reads the rows of any Bitmap the codecs make as 8-bit RGBA (memory R, G, B, A), one row at a
// time into buffers taken once: samples narrowed to 8 bits, gray and CMYK made RGB, opaque
// alpha added where the bitmap has none. Colour stays premultiplied exactly when the bitmap's is.
#pragma once

#include <cstdint>

#include "imaging/bitmap.hpp"
#include "scratch.hpp"

namespace imaging::raster {

// 8-bit RGB without alpha: rows that become surface pixels straight (rgb_to_surface_row),
// without the reader's RGBA row in between.
inline bool rgb8_rows(const Bitmap &bitmap) {
  return bitmap.bits_per_sample == 8 && bitmap.model == ColorModel::RGB && !bitmap.has_alpha &&
         bitmap.samples_per_pixel == 3;
}

class BitmapRowReader {
 public:
  // `bitmap` must be readable (bitmap_readable) and outlive the reader.
  explicit BitmapRowReader(const Bitmap &bitmap) : bitmap_(bitmap) {}

  // Takes the row buffers; false when they cannot be had.
  bool prepare();
  // Row y as width × 4 RGBA bytes, valid until the next call.
  const std::uint8_t *rgba_row(std::int32_t y);
  bool premultiplied() const { return bitmap_.has_alpha && bitmap_.premultiplied; }

 private:
  const std::uint8_t *samples8(std::int32_t y);

  const Bitmap &bitmap_;
  Scratch<std::uint8_t> samples_;
  Scratch<std::uint8_t> rgba_;
};

}  // namespace imaging::raster
