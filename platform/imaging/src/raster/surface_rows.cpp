/*
 * Converts rows of pixels between the RGBA or RGB byte order of images and the premultiplied ARGB
 * or BGRA order of surfaces. The SSE2 loops take four pixels at a time, and scalar loops finish
 * the rest with the same rounding, so a pixel's result does not depend on its place in the row.
 * Going in, colour is multiplied by alpha or limited to it; going out, a shared table divides it
 * back unless premultiplied output is wanted. Loads and stores are unaligned, so rows may start at
 * any address.
 */
#include "surface_rows.hpp"

#include <emmintrin.h>

#include <cstring>

#include "pixel_math.hpp"

namespace imaging::raster {
namespace {

// Each 32-bit lane's alpha byte (the top byte of an RGBA lane) copied into all four of its bytes.
__m128i broadcast_rgba_alpha(__m128i px) {
  // Doubling twice fills the lane: alpha 0x80 becomes 0x8080, then 0x80808080.
  __m128i a = _mm_srli_epi32(px, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
  return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// Two RGBA pixels widened to 16 bits, each channel times alpha / 255, rounded; alpha itself kept.
__m128i premultiply_pair(__m128i wide) {
  // Selector 0xFF repeats word 3, the alpha, over all four words of each pixel.
  __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
  const __m128i keep_alpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // OR with 255 turns the multiplier in the alpha word into 255, so alpha is multiplied by 255 /
  // 255 and survives.
  alpha = _mm_or_si128(alpha, keep_alpha);
  // The same rounding as mul255. The largest sum, 255 × 255 + 128 = 65153, still fits 16 unsigned
  // bits, also after its high byte is added. Channel 200 at alpha 128 gives 25728, then 25828 >> 8
  // = 100.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(wide, alpha), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

__m128i premultiply_quad(__m128i px) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = premultiply_pair(_mm_unpacklo_epi8(px, zero));
  __m128i hi = premultiply_pair(_mm_unpackhi_epi8(px, zero));
  // Every word is at most 255 by now, so the saturating pack changes nothing.
  return _mm_packus_epi16(lo, hi);
}

// RGBA lanes (memory R, G, B, A) to the lanes of `order`, and back.
__m128i rgba_to_order(__m128i px, PixelOrder order) {
  // As a little-endian word the pixel has R lowest and A on top. Moving it up one byte pushes A
  // out, and the second shift brings A back in at the bottom.
  if (order == PixelOrder::ARGB) return _mm_or_si128(_mm_slli_epi32(px, 8), _mm_srli_epi32(px, 24));
  const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u));
  // Green and alpha keep their places. Red and blue sit alone in the two 16-bit halves, so
  // exchanging the halves swaps them.
  __m128i rb = _mm_andnot_si128(ga, px);
  rb = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
  return _mm_or_si128(_mm_and_si128(px, ga), rb);
}

__m128i order_to_rgba(__m128i px, PixelOrder order) {
  if (order == PixelOrder::ARGB) return _mm_or_si128(_mm_srli_epi32(px, 8), _mm_slli_epi32(px, 24));
  return rgba_to_order(px, order);  // swapping red and blue is its own inverse
}

void store_scalar(const std::uint8_t *rgba, bool premultiplied, const Channels &c,
                  std::uint8_t *out) {
  std::uint32_t a = rgba[3];
  std::uint32_t r = rgba[0], g = rgba[1], b = rgba[2];
  if (premultiplied) {
    // Premultiplied colour may not exceed its alpha, so excess is cut: red 200 at alpha 100
    // becomes 100. The vector loop does this with a bytewise minimum.
    r = r < a ? r : a;
    g = g < a ? g : a;
    b = b < a ? b : a;
  } else {
    r = mul255(r, a);
    g = mul255(g, a);
    b = mul255(b, a);
  }
  out[c.a] = std::uint8_t(a);
  out[c.r] = std::uint8_t(r);
  out[c.g] = std::uint8_t(g);
  out[c.b] = std::uint8_t(b);
}

}  // namespace

void rgba_to_surface_row(const std::uint8_t *rgba, std::int32_t count, bool premultiplied,
                         PixelOrder order, std::uint8_t *out) {
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rgba + 4 * i));
    px = premultiplied ? _mm_min_epu8(px, broadcast_rgba_alpha(px)) : premultiply_quad(px);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), rgba_to_order(px, order));
  }
  const Channels c = channels_of(order);
  for (; i < count; ++i) store_scalar(rgba + 4 * i, premultiplied, c, out + 4 * i);
}

// Straight colour of one premultiplied RGBA pixel, in place.
void unpremultiply(std::uint8_t *q, const std::uint8_t (&table)[256][256]) {
  // The row for alpha 255 maps each value to itself and the row for alpha 0 gives zeros, so
  // neither needs a special case.
  const std::uint8_t *row = table[q[3]];
  q[0] = row[q[0]];
  q[1] = row[q[1]];
  q[2] = row[q[2]];
}

void surface_row_to_rgba(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                         std::uint8_t *rgba) {
  const auto &table = unpremultiply_table();
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i px =
        order_to_rgba(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * i)), order);
    // Stored before the opacity test because the table step below works in place on the output.
    // One translucent pixel sends all four through the table, which leaves the opaque ones
    // unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rgba + 4 * i), px);
    // Opaque pixels, the common case, are their own straight colour.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, alpha), alpha)) == 0xFFFF) continue;
    for (int k = 0; k < 4; ++k) unpremultiply(rgba + 4 * (i + k), table);
  }
  const Channels c = channels_of(order);
  for (; i < count; ++i) {
    const std::uint8_t *p = in + 4 * i;
    std::uint8_t *q = rgba + 4 * i;
    q[0] = p[c.r];
    q[1] = p[c.g];
    q[2] = p[c.b];
    q[3] = p[c.a];
    unpremultiply(q, table);
  }
}

void rgb_to_surface_row(const std::uint8_t *rgb, std::int32_t count, PixelOrder order,
                        std::uint8_t *out) {
  // Four pixels a step: the 12 bytes spread to one word each (R | G << 8 | B << 16 | next),
  // then placed for the order. A step reads 16 bytes, so it stops two pixels before the end.
  const bool argb = order == PixelOrder::ARGB;
  const __m128i alpha = _mm_set1_epi32(argb ? 0xFF : int(0xFF000000u));
  const __m128i low = _mm_set1_epi32(0xFF), middle = _mm_set1_epi32(0xFF00);
  std::int32_t i = 0;
  // Six pixels hold 18 bytes, enough for the 16-byte load; five hold only 15, so they are left to
  // the scalar loop.
  for (; i + 6 <= count; i += 4, rgb += 12, out += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rgb));
    // Shifts of 0, 3, 6 and 9 bytes bring each pixel's red to the bottom of a word, and the
    // unpacks gather those low words in pixel order.
    const __m128i first = _mm_unpacklo_epi32(x, _mm_srli_si128(x, 3));
    const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9));
    __m128i px = _mm_unpacklo_epi64(first, second);
    if (argb) {
      // The shift drops the stray fourth byte, which belongs to the next pixel, and clears the low
      // byte for alpha.
      px = _mm_slli_epi32(px, 8);
    } else {
      // Red moves up to bits 16 to 23, green stays and blue comes down. The masks discard the
      // stray top byte, leaving room for alpha.
      px = _mm_or_si128(
          _mm_slli_epi32(_mm_and_si128(px, low), 16),
          _mm_or_si128(_mm_and_si128(px, middle), _mm_and_si128(_mm_srli_epi32(px, 16), low)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(px, alpha));
  }
  // One little-endian word a pixel: memory A, R, G, B or B, G, R, A.
  for (; i < count; ++i, rgb += 3, out += 4) {
    const std::uint32_t r = rgb[0], g = rgb[1], b = rgb[2];
    const std::uint32_t word =
        argb ? 0xFFu | r << 8 | g << 16 | b << 24 : b | g << 8 | r << 16 | 0xFF000000u;
    std::memcpy(out, &word, 4);
  }
}

// Only reorders bytes, so the stored values come through exactly, with none of the rounding of the
// straight-colour routes.
void surface_row_to_premultiplied_rgba(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                                       std::uint8_t *rgba) {
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rgba + 4 * i), order_to_rgba(px, order));
  }
  const Channels c = channels_of(order);
  for (; i < count; ++i) {
    const std::uint8_t *p = in + 4 * i;
    std::uint8_t *q = rgba + 4 * i;
    q[0] = p[c.r], q[1] = p[c.g], q[2] = p[c.b], q[3] = p[c.a];
  }
}

void surface_row_to_rgb(const std::uint8_t *in, std::int32_t count, PixelOrder order,
                        std::uint8_t *rgb) {
  const Channels c = channels_of(order);
  const auto &table = unpremultiply_table();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t *p = in + 4 * i;
    // Alpha picks the table row and is then dropped, so fully transparent pixels come out black.
    const std::uint8_t *row = table[p[c.a]];
    rgb[3 * i] = row[p[c.r]];
    rgb[3 * i + 1] = row[p[c.g]];
    rgb[3 * i + 2] = row[p[c.b]];
  }
}

const std::uint8_t (&unpremultiply_table())[256][256] {
  struct Table {
    std::uint8_t values[256][256];
    Table() {
      // Alpha 0 is filled apart, as the formula below would divide by zero.
      std::memset(values[0], 0, sizeof values[0]);
      for (int a = 1; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
          // Colour 100 at alpha 200 gives (51000 + 200) / 400 = 128, from 127.5. Colour above its
          // alpha would pass 255, such as 510 for 200 at alpha 100, hence the limit.
          int v = (2 * 255 * c + a) / (2 * a);  // round half up
          values[a][c] = std::uint8_t(v > 255 ? 255 : v);
        }
      }
    }
  };
  // Built on the first call and shared afterwards; C++ makes this initialisation happen once even
  // when threads race to it.
  static const Table table;
  return table.values;
}

}  // namespace imaging::raster
