// Row conversions between the sample layouts that decoders produce and encoders accept:
// 1, 8 or 16 bits; grey, RGB or CMYK; with or without alpha, straight or premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/bitmap.hpp"

namespace imaging::codec {

// CMYK to RGB without a colour profile: each primary is what its ink and the black ink leave of
// white. `inverted` CMYK (Adobe's) stores 255 - ink.
void cmyk8_to_rgb8(const std::uint8_t *cmyk, std::uint8_t *rgb, std::int32_t width, bool inverted);

// The same for one sample of any depth: ink and black in 0..max, the result in 0..max.
std::uint32_t cmyk_to_rgb_sample(std::uint32_t ink, std::uint32_t black, std::uint32_t max);

// A target layout for encoders; its alpha is always straight. 1 bit only for grey without
// alpha.
struct RowLayout {
  int bits = 8;
  ColorModel model = ColorModel::RGB;
  bool alpha = false;

  int samples() const;
  std::size_t row_bytes(std::int32_t width) const;
};

// The bitmap's own layout (its alpha may be premultiplied; convert_row undoes that).
RowLayout layout_of(const Bitmap &bitmap);

// Writes row y of `from` into `out` (row_bytes(from.width) bytes) in the layout `to`. Grey
// becomes RGB by copying, RGB grey by luma, CMYK RGB as above; alpha that `to` lacks is dropped
// and alpha that `from` lacks is opaque; 16-bit samples are in the machine's byte order.
void convert_row(const Bitmap &from, std::int32_t y, const RowLayout &to, std::uint8_t *out);

}  // namespace imaging::codec
