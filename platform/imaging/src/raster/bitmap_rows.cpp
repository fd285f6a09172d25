/*
 * Turns one bitmap row at a time into 8-bit RGBA in two stages: samples8 brings the samples to 8
 * bits, then rgba_row rearranges or converts them by colour model. A stage with nothing to do
 * passes its input pointer on, so the row returned may lie in the bitmap itself or in either
 * buffer. The buffers are reused from row to row, and prepare must have succeeded before the first
 * one is read.
 */
#include "bitmap_rows.hpp"

#include <cstring>

#include "pixel_math.hpp"

namespace imaging::raster {
namespace {

void narrow_row16(const std::uint8_t *in, std::int32_t count, std::uint8_t *out) {
  for (std::int32_t i = 0; i < count; ++i) {
    // Copied out because the row bytes need not be aligned for 16-bit access; the sample is taken
    // in the machine's byte order.
    std::uint16_t v;
    std::memcpy(&v, in + 2 * i, 2);
    out[i] = std::uint8_t(narrow16(v));
  }
}

void expand_row1(const std::uint8_t *in, std::int32_t count, std::uint8_t *out) {
  for (std::int32_t i = 0; i < count; ++i) {
    // The leftmost pixel is the highest bit, and negating a set bit gives −1, which is stored as
    // 255. The byte 0xA0 therefore starts 255, 0, 255, 0.
    out[i] = std::uint8_t(-((in[i >> 3] >> (7 - (i & 7))) & 1));
  }
}

void gray_to_rgba(const std::uint8_t *in, std::int32_t count, bool alpha, std::uint8_t *out) {
  const int step = alpha ? 2 : 1;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t v = in[step * i];
    out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = v;
    out[4 * i + 3] = alpha ? in[step * i + 1] : 255;
  }
}

void rgb_to_rgba(const std::uint8_t *in, std::int32_t count, std::uint8_t *out) {
  for (std::int32_t i = 0; i < count; ++i) {
    out[4 * i] = in[3 * i];
    out[4 * i + 1] = in[3 * i + 1];
    out[4 * i + 2] = in[3 * i + 2];
    out[4 * i + 3] = 255;
  }
}

void cmyk_to_rgba(const std::uint8_t *in, std::int32_t count, bool alpha, std::uint8_t *out) {
  const int step = alpha ? 5 : 4;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t *p = in + step * i;
    // Ink 255 means no light, so K's remaining light, 255 − p[3], scales the light left by the
    // other three inks.
    std::uint32_t white = 255 - p[3];
    out[4 * i] = std::uint8_t(mul255(255 - p[0], white));
    out[4 * i + 1] = std::uint8_t(mul255(255 - p[1], white));
    out[4 * i + 2] = std::uint8_t(mul255(255 - p[2], white));
    out[4 * i + 3] = alpha ? p[4] : 255;
  }
}

// Premultiplied ink: with C' = C·a and so on, R' = R·a = (a − C')(a − K') / a.
void premultiplied_cmyk_to_rgba(const std::uint8_t *in, std::int32_t count, std::uint8_t *out) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t *p = in + 5 * i;
    std::uint32_t a = p[4];
    // Ink above alpha counts as full ink, which keeps the unsigned difference from wrapping.
    auto light = [a](std::uint32_t ink) { return ink < a ? a - ink : 0u; };
    std::uint32_t white = light(p[3]);
    for (int c = 0; c < 3; ++c) {
      // Adding a before dividing by 2a rounds to nearest, and a == 0 is split off to avoid
      // dividing by zero. With a = 128, C' = 28 and K' = 64 the lights are 100 and 64, giving
      // 12928 / 256 = 50. The result can't exceed a, as premultiplied colour requires.
      out[4 * i + c] = a == 0 ? 0 : std::uint8_t((2 * light(p[c]) * white + a) / (2 * a));
    }
    out[4 * i + 3] = std::uint8_t(a);
  }
}

}  // namespace

bool BitmapRowReader::prepare() {
  // Widened to 64 bits before multiplying so that a wide row can't overflow the request.
  std::int64_t samples = std::int64_t(bitmap_.width) * bitmap_.samples_per_pixel;
  return samples_.take(samples) && rgba_.take(std::int64_t(bitmap_.width) * 4);
}

const std::uint8_t *BitmapRowReader::samples8(std::int32_t y) {
  const std::uint8_t *in = bitmap_.row(y);
  std::int32_t count = bitmap_.width * bitmap_.samples_per_pixel;
  if (bitmap_.bits_per_sample == 8) return in;
  if (bitmap_.bits_per_sample == 16) {
    // Depths other than 8 and 16 are read as 1 bit per sample.
    narrow_row16(in, count, samples_.get());
  } else {
    expand_row1(in, count, samples_.get());
  }
  return samples_.get();
}

const std::uint8_t *BitmapRowReader::rgba_row(std::int32_t y) {
  const std::uint8_t *samples = samples8(y);
  std::uint8_t *out = rgba_.get();
  const std::int32_t n = bitmap_.width;
  const bool alpha = bitmap_.has_alpha;
  switch (bitmap_.model) {
    case ColorModel::Gray:
      gray_to_rgba(samples, n, alpha, out);
      break;
    case ColorModel::RGB:
      // The pointer leads to the bitmap's own row at 8 bits and to samples_ at other depths, so
      // callers must treat it as read-only.
      if (alpha) return samples;  // already RGBA
      rgb_to_rgba(samples, n, out);
      break;
    case ColorModel::CMYK:
      if (premultiplied()) {
        premultiplied_cmyk_to_rgba(samples, n, out);
      } else {
        cmyk_to_rgba(samples, n, alpha, out);
      }
      break;
  }
  return out;
}

}  // namespace imaging::raster
