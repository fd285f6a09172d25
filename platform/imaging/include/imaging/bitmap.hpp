// The pixel store behind AppKit's bitmap representations and Core Graphics' bitmap contexts:
// one image's samples, chunky (not planar), rows top down, with the facts a representation
// answers (pixel size, bits per sample, samples per pixel, alpha, colour model, resolution).
//
// Samples are 1, 8 or 16 bits. 1-bit rows are packed most significant bit first; 16-bit
// samples are in the machine's byte order. Colour samples come first and alpha, when present,
// last. Every allocation goes through Bitmap::allocate, which checks the size against the fixed
// pixel limit before it takes any memory. A bitmap may carry the colour profile its file gave
// (imaging/color_profile.hpp); without one its colours are sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/result.hpp"

namespace imaging {

enum class ColorModel { Gray, RGB, CMYK };

struct ColorProfile;  // imaging/color_profile.hpp

// The most pixels one image may hold: 64 Mpixels, so that the largest bitmap (16-bit RGBA,
// 8 bytes a pixel, 512 MiB) and its 32-bit drawing copy still fit a 32-bit address space.
constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;
// The largest width or height, as QuickDraw and TIFF readers count them.
constexpr std::int32_t kMaxDimension = 1 << 20;

struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  int bits_per_sample = 8;    // 1, 8 or 16
  int samples_per_pixel = 4;  // colour samples plus alpha
  bool has_alpha = true;
  bool premultiplied = false;  // colour samples already multiplied by alpha
  ColorModel model = ColorModel::RGB;
  std::int32_t bytes_per_row = 0;
  double dpi_x = 72.0;  // resolution the file states (72 when it states none)
  double dpi_y = 72.0;
  std::shared_ptr<std::uint8_t[]> pixels;  // bytes_per_row * height bytes
  // The ICC profile of the samples' colour space; null for sRGB pixels that carry none.
  std::shared_ptr<const ColorProfile> profile;

  std::uint8_t *row(std::int32_t y) const { return pixels.get() + std::size_t(y) * bytes_per_row; }
  int bits_per_pixel() const { return bits_per_sample * samples_per_pixel; }
  int color_samples() const { return samples_per_pixel - (has_alpha ? 1 : 0); }
  std::size_t byte_size() const { return std::size_t(bytes_per_row) * std::size_t(height); }
};

// True when width × height is within kMaxPixels and both are in 1..kMaxDimension.
bool dimensions_allowed(std::int64_t width, std::int64_t height);

// Makes `out` a zero-filled bitmap of the given shape (bytes_per_row computed, rows not padded
// beyond a byte). Fails, allocating nothing, when the dimensions are not allowed or the memory
// cannot be had (fault site "imaging.alloc").
bool allocate(Bitmap &out, std::int32_t width, std::int32_t height, int bits_per_sample,
              int samples_per_pixel, bool has_alpha, ColorModel model, Error *error = nullptr);

// As allocate, but the bytes are left as the allocator gives them: only for a caller that
// writes every byte of every row before anyone reads the bitmap (and drops it on failure).
bool allocate_for_overwrite(Bitmap &out, std::int32_t width, std::int32_t height,
                            int bits_per_sample, int samples_per_pixel, bool has_alpha,
                            ColorModel model, Error *error = nullptr);

}  // namespace imaging
