// A reference for high-quality reduction: the source reduced by a Lanczos-3 filter in double
// precision (rows, then columns; the support widened by the scale; edge pixels extending
// outwards), and how close a reduction made by the code under test comes to it.
#pragma once

#include <cstdint>
#include <vector>

namespace qvxtest {

// 8-bit samples, the first three of each pixel red, green and blue, rows top first.
struct PixelView {
  const std::uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  int row_bytes = 0;
  int samples = 4;
  const std::uint8_t *row(int y) const { return pixels + std::ptrdiff_t(y) * row_bytes; }
};

// Channel c of `source` reduced to width × height, one double a pixel, rows top first.
std::vector<double> LanczosReduction(const PixelView &source, int width, int height, int c);

// The peak signal-to-noise ratio in dB of `reduced` against the reference reduction of
// `source` to its size, over red, green and blue. Over 45 dB is the filter itself; nearest
// pixels and plain bilinear sampling stay well under 35.
double LanczosPsnr(const PixelView &source, const PixelView &reduced);

}  // namespace qvxtest
