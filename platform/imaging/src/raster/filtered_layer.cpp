#include "filtered_layer.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace imaging::raster {
namespace {

// Source pixels [0, real) widened to 16 bits in pairs, channel by channel: pair q holds
// (c0 of 2q, c0 of 2q + 1, c1 of 2q, c1 of 2q + 1, ...), in the output's channel order (ARGB and
// Native are each other's byte reversal). Pixels from `real` on read as zero.
void widen_pairs(const std::uint8_t *in, std::int32_t real, std::int32_t pairs, bool swap,
                 Lanes *out) {
  const __m128i zero = _mm_setzero_si128();
  auto pair_of = [&](__m128i bytes) {  // two pixels in the low 8 bytes
    __m128i v = _mm_unpacklo_epi8(bytes, zero);
    v = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
    return swap ? _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)) : v;
  };
  const std::int32_t whole = std::min(pairs, real / 2);
  std::int32_t q = 0;
  for (; q + 2 <= whole; q += 2) {  // four pixels a load
    __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * std::size_t(q)));
    out[q].v = pair_of(four);
    out[q + 1].v = pair_of(_mm_unpackhi_epi64(four, four));
  }
  for (; q < whole; ++q) {
    out[q].v = pair_of(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + 8 * std::size_t(q))));
  }
  for (; q < pairs; ++q) {  // the odd last pixel, and pairs past the source
    std::int32_t last = 0;
    if (2 * q < real) std::memcpy(&last, in + 8 * std::size_t(q), 4);
    out[q].v = pair_of(_mm_cvtsi32_si128(last));
  }
}

// Σ weight pairs × pixel pairs, one pmaddwd for two taps of all four channels.
__m128i dot_pairs(const Lanes *pixels, const Lanes *weights, std::int32_t count) {
  __m128i a0 = _mm_setzero_si128(), a1 = _mm_setzero_si128();
  std::int32_t p = 0;
  for (; p + 4 <= count; p += 4) {
    a0 = _mm_add_epi32(a0, _mm_madd_epi16(pixels[p].v, weights[p].v));
    a1 = _mm_add_epi32(a1, _mm_madd_epi16(pixels[p + 1].v, weights[p + 1].v));
    a0 = _mm_add_epi32(a0, _mm_madd_epi16(pixels[p + 2].v, weights[p + 2].v));
    a1 = _mm_add_epi32(a1, _mm_madd_epi16(pixels[p + 3].v, weights[p + 3].v));
  }
  for (; p < count; ++p) a0 = _mm_add_epi32(a0, _mm_madd_epi16(pixels[p].v, weights[p].v));
  return _mm_add_epi32(a0, a1);
}

// A pixel of four floats to premultiplied bytes: clamped to 0..255, colour capped at alpha,
// rounded.
template <int kAlphaLane>
void store_pixel(__m128 v, std::uint8_t *out) {
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  v = _mm_min_ps(v,
                 _mm_shuffle_ps(v, v, _MM_SHUFFLE(kAlphaLane, kAlphaLane, kAlphaLane, kAlphaLane)));
  __m128i n = _mm_cvtps_epi32(v);
  n = _mm_packus_epi16(_mm_packs_epi32(n, n), n);
  std::int32_t bytes = _mm_cvtsi128_si32(n);
  std::memcpy(out, &bytes, 4);
}

// Output row of `pixels` pixels: Σ weights[k] × rows[k] for each pixel, straight to bytes. Four
// pixels go together, four independent sums sharing each weight.
template <int kAlphaLane>
void vertical_row(const float *const *rows, const LanesF *weights, std::int32_t count,
                  std::int32_t pixels, std::uint8_t *out) {
  std::int32_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const std::size_t at = std::size_t(i) * 4;
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (std::int32_t k = 0; k < count; ++k) {
      const float *row = rows[k] + at;
      const __m128 w = weights[k].v;
      a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(row), w));
      a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(row + 4), w));
      a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_loadu_ps(row + 8), w));
      a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_loadu_ps(row + 12), w));
    }
    store_pixel<kAlphaLane>(a0, out + at);
    store_pixel<kAlphaLane>(a1, out + at + 4);
    store_pixel<kAlphaLane>(a2, out + at + 8);
    store_pixel<kAlphaLane>(a3, out + at + 12);
  }
  for (; i < pixels; ++i) {
    const std::size_t at = std::size_t(i) * 4;
    __m128 a = _mm_setzero_ps();
    for (std::int32_t k = 0; k < count; ++k) {
      a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(rows[k] + at), weights[k].v));
    }
    store_pixel<kAlphaLane>(a, out + at);
  }
}

}  // namespace

FilteredLayer::FilteredLayer(const Surface &source, const AxisMap &x, const AxisMap &y,
                             std::int32_t region_w, std::int32_t region_h, Kernel kernel,
                             int fraction8)
    : source_(source),
      x_map_(x),
      y_map_(y),
      width_(region_w),
      height_(region_h),
      kernel_(kernel),
      scale_(float(fraction8) / 255.0f) {}

bool FilteredLayer::prepare(PixelOrder order) {
  order_ = order;
  swap_ = order != source_.order;
  if (!x_taps_.compute(x_map_, width_, kernel_) || !y_taps_.compute(y_map_, height_, kernel_) ||
      !x_pairs_.pack(x_taps_, width_)) {
    return false;
  }
  ring_rows_ = y_taps_.max_count();
  const std::int64_t row_floats = std::int64_t(width_) * 4;
  return line_.take(x_pairs_.pairs()) && ring_.take(row_floats * ring_rows_) &&
         rows_.take(ring_rows_) && row_weights_.take(ring_rows_);
}

const std::uint8_t *FilteredLayer::source_row(std::int32_t v) const {
  std::int32_t y = y_map_.reversed ? y_map_.pixel_end - 1 - v : y_map_.pixel_begin + v;
  return source_.pixel(x_map_.pixel_begin + x_taps_.lowest(), y);
}

void FilteredLayer::filter_row(std::int32_t v, float *out) {
  widen_pairs(source_row(v), x_taps_.highest() - x_taps_.lowest(), x_pairs_.pairs(), swap_,
              line_.get());
  const __m128 unit = _mm_set1_ps(1.0f / float(1 << kWeightBits));
  for (std::int32_t i = 0; i < width_; ++i) {
    __m128i sum = dot_pairs(line_.get() + x_pairs_.first_pair(i), x_pairs_.weights(i),
                            x_pairs_.pair_count(i));
    _mm_storeu_ps(out + std::size_t(i) * 4, _mm_mul_ps(_mm_cvtepi32_ps(sum), unit));
  }
}

void FilteredLayer::emit_row(std::int32_t j, std::uint8_t *out) {
  const std::int32_t first = y_taps_.first(j), count = y_taps_.count(j);
  const std::int32_t floats = width_ * 4;
  for (std::int32_t v = std::max(next_row_, first); v < first + count; ++v) {
    filter_row(v, ring_.get() + std::size_t(v % ring_rows_) * floats);
  }
  next_row_ = std::max(next_row_, first + count);
  // The fraction rides on the vertical weights.
  const float *w = y_taps_.weights(j);
  for (std::int32_t k = 0; k < count; ++k) {
    rows_[k] = ring_.get() + std::size_t((first + k) % ring_rows_) * floats;
    row_weights_[k].v = _mm_set1_ps(w[k] * scale_);
  }
  if (order_ == PixelOrder::ARGB) {
    vertical_row<0>(rows_.get(), row_weights_.get(), count, width_, out);
  } else {
    vertical_row<3>(rows_.get(), row_weights_.get(), count, width_, out);
  }
}

void FilteredLayer::render(const Box &box, const Target &target) {
  for (std::int32_t r = 0; r < box.height; ++r) emit_row(box.y + r, target.surface->row(r));
}

}  // namespace imaging::raster
