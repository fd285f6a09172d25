#include "pair_taps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace imaging::raster {
namespace {

// Weights are at most about 1.3 in magnitude (Lanczos' lobes, normalised over whole windows),
// well inside 16 bits; the clamp only keeps a broken table from wrapping around.
__m128i pair_lanes(std::int32_t w0, std::int32_t w1) {
  w0 = std::clamp(w0, -32768, 32767);
  w1 = std::clamp(w1, -32768, 32767);
  return _mm_set1_epi32(
      std::int32_t(std::uint32_t(std::uint16_t(w0)) | (std::uint32_t(std::uint16_t(w1)) << 16)));
}

}  // namespace

bool PairTaps::pack(const FilterTaps &taps, std::int32_t outputs) {
  stride_ = taps.max_count() / 2 + 1;
  if (!first_.take(outputs) || !count_.take(outputs) ||
      !weights_.take(std::int64_t(outputs) * stride_)) {
    return false;
  }
  pairs_ = 0;
  for (std::int32_t i = 0; i < outputs; ++i) {
    pack_one(taps, i);
    if (first_[i] + count_[i] > pairs_) pairs_ = first_[i] + count_[i];
  }
  return true;
}

// Quantises output i's weights into pairs, then gives the rounding remainder to the largest.
void PairTaps::pack_one(const FilterTaps &taps, std::int32_t i) {
  const std::int32_t rel = taps.first(i) - taps.lowest(), count = taps.count(i);
  const std::int32_t start = rel & ~1;
  first_[i] = start / 2;
  count_[i] = (rel + count - start + 1) / 2;
  const float *w = taps.weights(i);
  Lanes *out = weights_.get() + std::size_t(i) * stride_;
  auto quantised = [&](std::int32_t t) {  // tap t of the widened run
    std::int32_t k = start + t - rel;
    return k < 0 || k >= count ? 0 : std::int32_t(std::lround(w[k] * (1 << kWeightBits)));
  };
  std::int32_t sum = 0, best = 0, best_tap = 0, best_pair[2] = {0, 0};
  for (std::int32_t p = 0; p < count_[i]; ++p) {
    const std::int32_t v[2] = {quantised(2 * p), quantised(2 * p + 1)};
    sum += v[0] + v[1];
    for (int h = 0; h < 2; ++h) {
      if (std::abs(v[h]) > std::abs(best)) {
        best = v[h];
        best_tap = 2 * p + h;
        best_pair[0] = v[0];
        best_pair[1] = v[1];
      }
    }
    out[p].v = pair_lanes(v[0], v[1]);
  }
  best_pair[best_tap % 2] += (1 << kWeightBits) - sum;
  out[best_tap / 2].v = pair_lanes(best_pair[0], best_pair[1]);
}

}  // namespace imaging::raster
