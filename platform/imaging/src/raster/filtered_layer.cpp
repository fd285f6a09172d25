#include "filtered_layer.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace imaging::raster {
namespace {

// Source pixels to floats in the output's channel order (ARGB and Native are each other's byte
// reversal).
void widen_row(const std::uint8_t *in, std::int32_t count, bool swap, float *out) {
  const __m128i zero = _mm_setzero_si128();
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t bytes;
    std::memcpy(&bytes, in + 4 * i, 4);
    __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    if (swap) v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_ps(out + 4 * i, _mm_cvtepi32_ps(v));
  }
}

// Σ weights[k] × pixel[k] over `count` pixels of four floats.
__m128 dot(const float *pixels, const float *weights, std::int32_t count) {
  __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps();
  std::int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(pixels + 4 * k), _mm_set1_ps(weights[k])));
    a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(pixels + 4 * k + 4), _mm_set1_ps(weights[k + 1])));
  }
  if (k < count)
    a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(pixels + 4 * k), _mm_set1_ps(weights[k])));
  return _mm_add_ps(a0, a1);
}

// out (+)= weight × row, over `floats` floats (a multiple of 4).
void accumulate(float *out, const float *row, float weight, std::int32_t floats, bool first) {
  const __m128 w = _mm_set1_ps(weight);
  for (std::int32_t i = 0; i < floats; i += 4) {
    __m128 v = _mm_mul_ps(_mm_loadu_ps(row + i), w);
    _mm_storeu_ps(out + i, first ? v : _mm_add_ps(_mm_loadu_ps(out + i), v));
  }
}

// Floats to premultiplied bytes: scaled, clamped to 0..255, colour capped at alpha, rounded.
template <int kAlphaLane>
void narrow_row(const float *in, std::int32_t count, float scale, std::uint8_t *out) {
  const __m128 s = _mm_set1_ps(scale), top = _mm_set1_ps(255.0f), zero = _mm_setzero_ps();
  for (std::int32_t i = 0; i < count; ++i) {
    __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + 4 * i), s), zero), top);
    v = _mm_min_ps(
        v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(kAlphaLane, kAlphaLane, kAlphaLane, kAlphaLane)));
    __m128i n = _mm_cvtps_epi32(v);
    n = _mm_packus_epi16(_mm_packs_epi32(n, n), n);
    std::int32_t bytes = _mm_cvtsi128_si32(n);
    std::memcpy(out + 4 * i, &bytes, 4);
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
  if (!x_taps_.compute(x_map_, width_, kernel_) || !y_taps_.compute(y_map_, height_, kernel_)) {
    return false;
  }
  ring_rows_ = y_taps_.max_count();
  const std::int64_t row_floats = std::int64_t(width_) * 4;
  return line_.take(std::int64_t(x_taps_.highest() - x_taps_.lowest()) * 4) &&
         ring_.take(row_floats * ring_rows_) && sum_.take(row_floats);
}

const std::uint8_t *FilteredLayer::source_row(std::int32_t v) const {
  std::int32_t y = y_map_.reversed ? y_map_.pixel_end - 1 - v : y_map_.pixel_begin + v;
  return source_.pixel(x_map_.pixel_begin + x_taps_.lowest(), y);
}

void FilteredLayer::filter_row(std::int32_t v, float *out) {
  const std::int32_t lowest = x_taps_.lowest();
  widen_row(source_row(v), x_taps_.highest() - lowest, swap_, line_.get());
  for (std::int32_t i = 0; i < width_; ++i) {
    __m128 sum = dot(line_.get() + std::size_t(x_taps_.first(i) - lowest) * 4, x_taps_.weights(i),
                     x_taps_.count(i));
    _mm_storeu_ps(out + std::size_t(i) * 4, sum);
  }
}

void FilteredLayer::emit_row(std::int32_t j, std::uint8_t *out) {
  const std::int32_t first = y_taps_.first(j), count = y_taps_.count(j);
  const std::int32_t floats = width_ * 4;
  for (std::int32_t v = std::max(next_row_, first); v < first + count; ++v) {
    filter_row(v, ring_.get() + std::size_t(v % ring_rows_) * floats);
  }
  next_row_ = std::max(next_row_, first + count);
  const float *w = y_taps_.weights(j);
  for (std::int32_t k = 0; k < count; ++k) {
    const float *row = ring_.get() + std::size_t((first + k) % ring_rows_) * floats;
    accumulate(sum_.get(), row, w[k], floats, k == 0);
  }
  if (order_ == PixelOrder::ARGB) {
    narrow_row<0>(sum_.get(), width_, scale_, out);
  } else {
    narrow_row<3>(sum_.get(), width_, scale_, out);
  }
}

void FilteredLayer::render(const Box &box, const Target &target) {
  for (std::int32_t r = 0; r < box.height; ++r) emit_row(box.y + r, target.surface->row(r));
}

}  // namespace imaging::raster
