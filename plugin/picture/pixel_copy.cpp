#include "picture/pixel_copy.h"

#include <emmintrin.h>

#include <cstring>

namespace {

uint32_t LoadWord(const uint8_t *p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

void StoreWord(uint8_t *p, uint32_t word) { std::memcpy(p, &word, 4); }

// Four pixels (A, R, G, B each) become twelve bytes R, G, B: three word stores.
void CopyColourRow3(const uint8_t *s, uint8_t *d, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4, s += 16, d += 12) {
    uint32_t p0 = LoadWord(s) >> 8, p1 = LoadWord(s + 4) >> 8;
    uint32_t p2 = LoadWord(s + 8) >> 8, p3 = LoadWord(s + 12) >> 8;
    StoreWord(d, p0 | p1 << 24);
    StoreWord(d + 4, p1 >> 8 | p2 << 16);
    StoreWord(d + 8, p2 >> 16 | p3 << 8);
  }
  for (; x < width; ++x, s += 4, d += 3) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
  }
}

template <int Step>
void CopyColourRow(const uint8_t *s, uint8_t *d, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
    s += 4;
    d += Step;
  }
}

void CopyColourRowAnyStep(const uint8_t *s, uint8_t *d, int32_t width, int32_t step) {
  for (int32_t x = 0; x < width; ++x) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
    s += 4;
    d += step;
  }
}

// floor(t / 255) for each unsigned 16-bit lane t <= 255 × 255: ((t + 1) × 257) >> 16, which
// exceeds t / 255 by less than the smallest fractional part that t / 255 can have.
__m128i DivideLanesBy255(__m128i t) {
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// Rows are written once and not read again soon: stores that bypass the cache save the read
// of every destination line, when the row is 16-byte aligned.
template <bool Streaming>
void Store(uint8_t *d, __m128i value) {
  if constexpr (Streaming) {
    _mm_stream_si128(reinterpret_cast<__m128i *>(d), value);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), value);
  }
}

// Alphas of eight mask pixels, 255 minus each one's byte 1, as eight 16-bit lanes.
__m128i AlphasOfMask(const uint8_t *m) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  __m128i first = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m)), 8);
  __m128i second = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 16)), 8);
  return _mm_packs_epi32(_mm_andnot_si128(first, low_byte), _mm_andnot_si128(second, low_byte));
}

// Four output pixels R, G, B, A from four picture pixels (A, R, G, B) and their alphas, each
// alpha repeated in four 16-bit lanes (two pixels a half). The colour moves down a byte and
// byte 3 becomes 255, so that 255 × alpha / 255 puts the alpha itself there.
__m128i PremultipliedPixels(const uint8_t *s, __m128i alpha_lo, __m128i alpha_hi) {
  const __m128i zero = _mm_setzero_si128();
  __m128i colour =
      _mm_or_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)), 8),
                   _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(colour, zero), alpha_lo);
  __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(colour, zero), alpha_hi);
  return _mm_packus_epi16(DivideLanesBy255(lo), DivideLanesBy255(hi));
}

// Eight pixels at a time with SSE2: colour (bytes 1 to 3 of the picture) times alpha (255
// minus byte 1 of the mask) over 255, then alpha in byte 3. Plain stores: this loop is bound
// by its arithmetic more than by memory, and stores that bypass the cache measured slower.
void CopyMaskedRow4(const uint8_t *s, const uint8_t *m, uint8_t *d, int32_t width) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i alphas = AlphasOfMask(m + 4 * x);
    __m128i first = _mm_unpacklo_epi16(alphas, alphas);  // a0 a0 a1 a1 a2 a2 a3 a3
    __m128i second = _mm_unpackhi_epi16(alphas, alphas);
    Store<false>(d + 4 * x, PremultipliedPixels(s + 4 * x, _mm_unpacklo_epi32(first, first),
                                                _mm_unpackhi_epi32(first, first)));
    Store<false>(d + 4 * x + 16,
                 PremultipliedPixels(s + 4 * x + 16, _mm_unpacklo_epi32(second, second),
                                     _mm_unpackhi_epi32(second, second)));
  }
  for (; x < width; ++x) {
    uint32_t a = 255u - m[4 * x + 1];
    d[4 * x + 0] = static_cast<uint8_t>(DivideBy255(s[4 * x + 1] * a));
    d[4 * x + 1] = static_cast<uint8_t>(DivideBy255(s[4 * x + 2] * a));
    d[4 * x + 2] = static_cast<uint8_t>(DivideBy255(s[4 * x + 3] * a));
    d[4 * x + 3] = static_cast<uint8_t>(a);
  }
}

void CopyMaskedRowAnyStep(const uint8_t *s, const uint8_t *m, uint8_t *d, int32_t width,
                          int32_t step) {
  for (int32_t x = 0; x < width; ++x) {
    uint32_t a = 255u - m[1];
    d[0] = static_cast<uint8_t>(DivideBy255(s[1] * a));
    d[1] = static_cast<uint8_t>(DivideBy255(s[2] * a));
    d[2] = static_cast<uint8_t>(DivideBy255(s[3] * a));
    d[3] = static_cast<uint8_t>(a);
    s += 4;
    m += 4;
    d += step;
  }
}

// Byte 0 (alpha) a of each pixel becomes the grey 255 − a in bytes 1 to 3, byte 0 zero.
uint32_t MaskWord(uint32_t pixel) {
  uint32_t grey = 255u - (pixel & 0xFFu);
  return (grey << 8) | (grey << 16) | (grey << 24);
}

template <bool Streaming>
void MaskRowFromAlpha(const uint8_t *s, uint8_t *d, int32_t width) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * x));
    __m128i grey = _mm_sub_epi32(low_byte, _mm_and_si128(pixels, low_byte));
    __m128i out = _mm_or_si128(_mm_slli_epi32(grey, 8),
                               _mm_or_si128(_mm_slli_epi32(grey, 16), _mm_slli_epi32(grey, 24)));
    Store<Streaming>(d + 4 * x, out);
  }
  for (; x < width; ++x) StoreWord(d + 4 * x, MaskWord(LoadWord(s + 4 * x)));
}

}  // namespace

void CopyColourRows(PixelRows picture, uint8_t *out, int32_t out_row_bytes, int32_t step,
                    int32_t width, int32_t height) {
  const uint8_t *row = picture.base;
  for (int32_t y = 0; y < height; ++y) {
    if (step == 3) {
      CopyColourRow3(row, out, width);
    } else if (step == 4) {
      CopyColourRow<4>(row, out, width);
    } else {
      CopyColourRowAnyStep(row, out, width, step);
    }
    row += picture.row_bytes;
    out += out_row_bytes;
  }
}

void MaskRowsFromAlpha(PixelRows pixels, uint8_t *out, int32_t out_row_bytes, int32_t width,
                       int32_t height) {
  const uint8_t *row = pixels.base;
  for (int32_t y = 0; y < height; ++y) {
    if ((reinterpret_cast<uintptr_t>(out) & 15) == 0) {
      MaskRowFromAlpha<true>(row, out, width);
    } else {
      MaskRowFromAlpha<false>(row, out, width);
    }
    row += pixels.row_bytes;
    out += out_row_bytes;
  }
  _mm_sfence();
}

void CopyMaskedRows(PixelRows picture, PixelRows mask, uint8_t *out, int32_t out_row_bytes,
                    int32_t step, int32_t width, int32_t height) {
  const uint8_t *row = picture.base;
  const uint8_t *mask_row = mask.base;
  for (int32_t y = 0; y < height; ++y) {
    if (step == 4) {
      CopyMaskedRow4(row, mask_row, out, width);
    } else {
      CopyMaskedRowAnyStep(row, mask_row, out, width, step);
    }
    row += picture.row_bytes;
    mask_row += mask.row_bytes;
    out += out_row_bytes;
  }
}
