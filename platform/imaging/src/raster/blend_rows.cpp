/*
 * Blends, copies and fills blocks of 4-byte pixels row by row, stepping each block by its own row
 * bytes. PlusDarker works on four pixels at once with SSE2 and sends the leftover pixels through
 * the same arithmetic. The coverage blend treats colour and alpha bytes alike, so it needs no
 * pixel order.
 */
#include "blend_rows.hpp"

#include <emmintrin.h>

#include <cstring>

namespace imaging::raster {
namespace {

// Each pixel's alpha byte copied into all four of its bytes.
__m128i broadcast_alpha(__m128i px, PixelOrder order) {
  // Alpha is the lowest byte of the little-endian word for ARGB and the highest otherwise. Once it
  // is in the low byte, two shift-and-or steps spread it: 0x80 becomes 0x8080, then 0x80808080.
  __m128i a =
      order == PixelOrder::ARGB ? _mm_and_si128(px, _mm_set1_epi32(0xFF)) : _mm_srli_epi32(px, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
  return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// With saturating bytes the alpha lane needs no case of its own: its darkness Sa − Sa is 0, so
// it comes out as min(255, Sa + Da).
__m128i plus_darker(__m128i s, __m128i d, PixelOrder order) {
  __m128i sa = broadcast_alpha(s, order), da = broadcast_alpha(d, order);
  __m128i ra = _mm_adds_epu8(sa, da);
  // For Sa = 200, Sc = 150, Da = 100, Dc = 40, ra saturates at 255, the darkness is 50 + 60 = 110
  // and the result 145. Saturation also turns a colour above its alpha into zero darkness instead
  // of wrapping.
  __m128i dark = _mm_adds_epu8(_mm_subs_epu8(sa, s), _mm_subs_epu8(da, d));
  return _mm_subs_epu8(ra, dark);
}

void plus_darker_row(const std::uint8_t *src, std::uint8_t *dst, std::int32_t w, PixelOrder order) {
  std::int32_t i = 0;
  for (; i + 4 <= w; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<__m128i *>(dst + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4 * i), plus_darker(s, d, order));
  }
  // The last one to three pixels go singly through the low lane, so nothing past the row's end is
  // read or written.
  for (; i < w; ++i) {
    std::int32_t sp, dp;
    std::memcpy(&sp, src + 4 * i, 4);
    std::memcpy(&dp, dst + 4 * i, 4);
    dp = _mm_cvtsi128_si32(plus_darker(_mm_cvtsi32_si128(sp), _mm_cvtsi32_si128(dp), order));
    std::memcpy(dst + 4 * i, &dp, 4);
  }
}

}  // namespace

void plus_darker_rows(PixelBlock src, PixelBlock dst, std::int32_t w, std::int32_t h,
                      PixelOrder order) {
  for (std::int32_t y = 0; y < h; ++y) {
    plus_darker_row(src.data + std::size_t(y) * src.row_bytes,
                    dst.data + std::size_t(y) * dst.row_bytes, w, order);
  }
}

void blend_by_cover(PixelBlock result, PixelBlock dst, std::int32_t w, std::int32_t h, int cover) {
  // `cover` must lie in 0 to 255, or this subtraction wraps; 0 leaves dst as it was and 255
  // replaces it.
  const std::uint32_t keep = 255 - std::uint32_t(cover);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t *r = result.data + std::size_t(y) * result.row_bytes;
    std::uint8_t *d = dst.data + std::size_t(y) * dst.row_bytes;
    for (std::int32_t i = 0; i < 4 * w; ++i) {
      std::uint32_t t = d[i] * keep + r[i] * std::uint32_t(cover) + 128;
      // Divides by 255 with rounding, using shifts only. For d = 100, r = 200 and cover = 128, t
      // is 38428, and (38428 + 150) >> 8 gives 150.
      d[i] = std::uint8_t((t + (t >> 8)) >> 8);
    }
  }
}

// The two blocks must not overlap, because memcpy moves the rows.
void copy_rows(PixelBlock src, PixelBlock dst, std::int32_t w, std::int32_t h) {
  for (std::int32_t y = 0; y < h; ++y) {
    std::memcpy(dst.data + std::size_t(y) * dst.row_bytes,
                src.data + std::size_t(y) * src.row_bytes, std::size_t(w) * 4);
  }
}

// `pixel` is stored exactly as it lies in memory, so the caller packs it in the surface's byte
// order beforehand.
void fill_rows(PixelBlock dst, std::int32_t w, std::int32_t h, std::uint32_t pixel) {
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t *row = dst.data + std::size_t(y) * dst.row_bytes;
    for (std::int32_t i = 0; i < w; ++i) std::memcpy(row + 4 * std::size_t(i), &pixel, 4);
  }
}

}  // namespace imaging::raster
