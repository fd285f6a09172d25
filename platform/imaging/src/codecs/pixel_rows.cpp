/*
 * Converts bitmap rows into the sample layout an encoder asks for, by the cheapest of three paths.
 * A row already in that layout is copied, and 8-bit RGB with or without alpha is handled byte by
 * byte. Anything else passes through a straight 16-bit pixel, so one reader and one writer serve
 * the remaining combinations. The separate 8-bit CMYK conversion shares its formula with that
 * general path.
 */
#include "codecs/pixel_rows.hpp"

#include <algorithm>
#include <cstring>

#include "raster/pixel_math.hpp"

namespace imaging::codec {

namespace {

constexpr std::uint32_t kMax16 = 65535;

int colour_samples(ColorModel model) {
  return model == ColorModel::Gray ? 1 : model == ColorModel::RGB ? 3 : 4;
}

// Sample i of a row, widened to 16 bits.
std::uint32_t read_sample(const std::uint8_t *row, std::int64_t i, int bits) {
  if (bits == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + i * 2, 2);
    return v;
  }
  // 257 maps 255 exactly to 65535, and write_sample's rounded division by 257 brings each 8-bit
  // value back unchanged.
  if (bits == 8) return row[i] * 257u;
  return ((row[i >> 3] >> (7 - (i & 7))) & 1) ? kMax16 : 0;
}

// At 1 bit this can set a bit but not clear one, so the row must be zeroed beforehand.
void write_sample(std::uint8_t *row, std::int64_t i, int bits, std::uint32_t v) {
  if (bits == 16) {
    const std::uint16_t s = std::uint16_t(v);
    std::memcpy(row + i * 2, &s, 2);
  } else if (bits == 8) {
    row[i] = std::uint8_t((v + 128) / 257);
  } else if (v >= 32768) {
    row[i >> 3] |= std::uint8_t(0x80 >> (i & 7));
  }
}

// One pixel as 16-bit grey or RGB plus alpha, straight.
struct Pixel {
  std::uint32_t c[3];
  std::uint32_t a;
  int colours;
};

Pixel read_pixel(const Bitmap &b, const std::uint8_t *row, std::int32_t x) {
  const int n = b.samples_per_pixel;
  const int colours = colour_samples(b.model);
  // Five slots fit the widest pixel, CMYK plus alpha.
  std::uint32_t s[5] = {};
  for (int i = 0; i < n && i < 5; ++i)
    s[i] = read_sample(row, std::int64_t(x) * n + i, b.bits_per_sample);
  // For grey, s[1] may be the alpha; `colours` of 1 keeps it from being used as a colour.
  Pixel p{
      {s[0], s[1], s[2]}, b.has_alpha ? s[colours] : kMax16, b.model == ColorModel::Gray ? 1 : 3};
  if (b.model == ColorModel::CMYK) {
    for (int i = 0; i < 3; ++i) p.c[i] = cmyk_to_rgb_sample(s[i], s[3], kMax16);
  }
  if (b.has_alpha && b.premultiplied) {
    for (int i = 0; i < p.colours; ++i) {
      // Adding half of the alpha rounds: colour 16384 at alpha 32768 gives 32768. The largest sum,
      // 65535 * 65535 + 32767, still fits in 32 bits. The clamp catches a colour greater than its
      // alpha, and zero alpha gives black instead of a division by zero.
      p.c[i] = p.a == 0 ? 0 : std::min<std::uint32_t>(kMax16, (p.c[i] * kMax16 + p.a / 2) / p.a);
    }
  }
  return p;
}

void write_pixel(const Pixel &p, const RowLayout &to, std::uint8_t *out, std::int32_t x) {
  const int n = to.samples();
  const std::int64_t base = std::int64_t(x) * n;
  if (to.model == ColorModel::Gray) {
    // The weights add up to 1000, so white stays at 65535.
    std::uint32_t grey =
        p.colours == 1 ? p.c[0] : (p.c[0] * 299 + p.c[1] * 587 + p.c[2] * 114) / 1000;
    write_sample(out, base, to.bits, grey);
  } else {
    for (int i = 0; i < 3; ++i) write_sample(out, base + i, to.bits, p.c[p.colours == 1 ? 0 : i]);
  }
  if (to.alpha) write_sample(out, base + n - 1, to.bits, p.a);
}

// 8-bit RGB or RGBA (straight or premultiplied) into 8-bit RGB or RGBA, the common case of
// every encoder, a pixel at a time without widening.
void rgb8_row(const Bitmap &from, const std::uint8_t *in, const RowLayout &to, std::uint8_t *out) {
  const int in_step = from.samples_per_pixel, out_step = to.alpha ? 4 : 3;
  // The raster's table gives what read_pixel and write_sample give through 16 bits.
  const std::uint8_t(*unpremultiply)[256] =
      from.has_alpha && from.premultiplied ? raster::unpremultiply_table() : nullptr;
  for (std::int32_t x = 0; x < from.width; ++x, in += in_step, out += out_step) {
    const std::uint8_t a = from.has_alpha ? in[3] : 255;
    // The table is indexed by alpha, then by colour; opaque pixels need no lookup.
    if (unpremultiply != nullptr && a != 255) {
      const std::uint8_t *row = unpremultiply[a];
      out[0] = row[in[0]], out[1] = row[in[1]], out[2] = row[in[2]];
    } else {
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    if (to.alpha) out[3] = a;
  }
}

// The sample count is checked too, because rgb8_row steps by it and takes the fourth byte as
// alpha.
bool rgb8_layouts(const Bitmap &b, const RowLayout &to) {
  return b.bits_per_sample == 8 && to.bits == 8 && b.model == ColorModel::RGB &&
         to.model == ColorModel::RGB && b.samples_per_pixel == (b.has_alpha ? 4 : 3);
}

// A premultiplied row is refused even when the rest matches, since a plain copy would leave its
// colours scaled by alpha.
bool same_layout(const Bitmap &b, const RowLayout &to) {
  return b.bits_per_sample == to.bits && b.model == to.model && b.has_alpha == to.alpha &&
         !(b.has_alpha && b.premultiplied);
}

}  // namespace

// Both inputs must not exceed max, or the unsigned subtractions wrap. With max 255, ink 55 and
// black 127 leave 200 * 128 / 255, rounded to 100.
std::uint32_t cmyk_to_rgb_sample(std::uint32_t ink, std::uint32_t black, std::uint32_t max) {
  return std::uint32_t((std::uint64_t(max - ink) * (max - black) + max / 2) / max);
}

void cmyk8_to_rgb8(const std::uint8_t *cmyk, std::uint8_t *rgb, std::int32_t width, bool inverted) {
  for (std::int32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const std::uint32_t k = inverted ? 255u - cmyk[3] : cmyk[3];
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t ink = inverted ? 255u - cmyk[i] : cmyk[i];
      rgb[i] = std::uint8_t(cmyk_to_rgb_sample(ink, k, 255));
    }
  }
}

int RowLayout::samples() const { return colour_samples(model) + (alpha ? 1 : 0); }

std::size_t RowLayout::row_bytes(std::int32_t width) const {
  // Rounds up to whole bytes: 10 pixels of 1-bit grey take (10 + 7) / 8 = 2.
  return (std::size_t(width) * std::size_t(bits) * std::size_t(samples()) + 7) / 8;
}

RowLayout layout_of(const Bitmap &bitmap) {
  return RowLayout{bitmap.bits_per_sample, bitmap.model, bitmap.has_alpha};
}

void convert_row(const Bitmap &from, std::int32_t y, const RowLayout &to, std::uint8_t *out) {
  const std::uint8_t *row = from.row(y);
  if (same_layout(from, to)) {
    std::memcpy(out, row, to.row_bytes(from.width));
    return;
  }
  if (rgb8_layouts(from, to)) {
    rgb8_row(from, row, to, out);
    return;
  }
  std::memset(out, 0, to.row_bytes(from.width));
  for (std::int32_t x = 0; x < from.width; ++x) write_pixel(read_pixel(from, row, x), to, out, x);
}

}  // namespace imaging::codec
