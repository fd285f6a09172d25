// The baselines of the encoder benchmark: each format written straight with its library
// (libpng, libjpeg-turbo, libimagequant + giflib, libtiff) or, for BMP, by a plain write of the
// rows, from 8-bit RGB pixels in memory into a byte vector, with the settings the AppKit
// stand-in's encoders use. Each returns an empty vector when the library fails.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// 8-bit RGB, rows top down and `width * 3` bytes apart.
struct RgbPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> samples;

  const std::uint8_t *row(std::int32_t y) const {
    return samples.data() + std::size_t(y) * std::size_t(width) * 3;
  }
};

using Bytes = std::vector<std::uint8_t>;

// Default zlib level and filters, no pHYs (72 dpi).
Bytes RawPng(const RgbPixels &pixels);
// jpeg_set_defaults, the quality, optimised Huffman tables, a JFIF density of 72 dpi.
Bytes RawJpeg(const RgbPixels &pixels, int quality);
// At most 256 colours, dithering 1.0, one GIF89a frame.
Bytes RawGif(const RgbPixels &pixels);
// One strip size as libtiff picks it, 72 dpi; LZW with the horizontal predictor; JPEG as
// YCbCr 2 × 2 with libjpeg converting from RGB.
Bytes RawTiff(const RgbPixels &pixels, std::uint16_t compression, int jpeg_quality);
// BITMAPINFOHEADER, 24-bit BGR rows bottom up, padded to 4 bytes.
Bytes RawBmp(const RgbPixels &pixels);

}  // namespace bench
