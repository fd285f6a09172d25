// Writing BMP pixels into the decoded bitmap: shared by the row decoder and the RLE decoder.
#pragma once

#include "codecs/bmp_layout.hpp"
#include "imaging/bitmap.hpp"

namespace imaging::codec {

// Sets pixel x of an RGB or RGBA row to a 0x00RRGGBB colour (opaque).
inline void put_colour(const Bitmap &bitmap, std::uint8_t *row, std::int32_t x, std::uint32_t rgb) {
  std::uint8_t *p = row + std::size_t(x) * bitmap.samples_per_pixel;
  p[0] = std::uint8_t(rgb >> 16);
  p[1] = std::uint8_t(rgb >> 8);
  p[2] = std::uint8_t(rgb);
  if (bitmap.has_alpha) p[3] = 255;
}

// The bitmap row for stored row `stored` (BMP rows run bottom up unless the height was
// negative).
inline std::uint8_t *row_for(const Bitmap &bitmap, const BmpLayout &layout, std::int64_t stored) {
  return bitmap.row(std::int32_t(layout.top_down ? stored : layout.height - 1 - stored));
}

// Decodes RLE8 or RLE4 pixel data. Runs past the right edge are clipped and the decoding
// ends at the last row; data that ends before the end-of-bitmap code fails as truncated.
Result<> decode_bmp_rle(const ByteReader &file, const BmpLayout &layout, Bitmap &bitmap);

}  // namespace imaging::codec
