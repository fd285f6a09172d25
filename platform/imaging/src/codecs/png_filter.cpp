// The five PNG filters, each written with the sum of its bytes' magnitudes; a filter stops once
// its sum passes the best so far, as it can no longer win.
#include "codecs/png_filter.hpp"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace imaging::codec {

namespace {

using Sum = std::uint64_t;
constexpr Sum kNoSum = std::numeric_limits<Sum>::max();
constexpr std::size_t kStride = 512;  // bytes between checks of the running sum

// |v| of v read as a signed byte is min(v, -v) as unsigned bytes; sixteen at a time, summed
// by the sum of absolute differences against zero.
Sum sum_of(const std::uint8_t *bytes, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
  }
  Sum sum = Sum(_mm_cvtsi128_si32(total)) + Sum(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
  for (; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
  return sum;
}

inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return std::uint8_t(a);
  return std::uint8_t(pb <= pc ? b : c);
}

template <unsigned Kind>
inline std::uint8_t predict(int left, int up, int up_left) {
  if constexpr (Kind == kPngFilterSub) return std::uint8_t(left);
  if constexpr (Kind == kPngFilterUp) return std::uint8_t(up);
  if constexpr (Kind == kPngFilterAverage) return std::uint8_t((left + up) >> 1);
  if constexpr (Kind == kPngFilterPaeth) return paeth(left, up, up_left);
  return 0;
}

// Filters bytes [from, to) of the row by kind; the first pixel has no left neighbours.
template <unsigned Kind>
inline void filter_span(const std::uint8_t *row, const std::uint8_t *above, std::size_t bpp,
                        std::size_t from, std::size_t to, std::uint8_t *out) {
  std::size_t i = from;
  for (; i < to && i < bpp; ++i) out[i] = std::uint8_t(row[i] - predict<Kind>(0, above[i], 0));
  const std::uint8_t *left = row - bpp;
  const std::uint8_t *up_left = above - bpp;
  for (; i < to; ++i) {
    out[i] = std::uint8_t(row[i] - predict<Kind>(left[i], above[i], up_left[i]));
  }
}

// The filtered row and its sum, or kNoSum once the sum exceeds `best`.
template <unsigned Kind>
Sum try_filter(const std::uint8_t *row, const std::uint8_t *above, std::size_t row_bytes,
               std::size_t bpp, Sum best, std::uint8_t *out) {
  Sum sum = 0;
  for (std::size_t from = 0; from < row_bytes; from += kStride) {
    const std::size_t to = from + kStride < row_bytes ? from + kStride : row_bytes;
    filter_span<Kind>(row, above, bpp, from, to, out);
    sum += sum_of(out + from, to - from);
    if (sum > best) return kNoSum;
  }
  return sum;
}

}  // namespace

unsigned png_filters_for(int bits, std::size_t samples_per_row, std::int64_t height) {
  if (bits < 8) return kPngFilterNone;
  unsigned filters = kPngAllFilters;
  if (height == 1) filters &= ~unsigned(kPngFilterUp | kPngFilterAverage | kPngFilterPaeth);
  if (samples_per_row == 1)
    filters &= ~unsigned(kPngFilterSub | kPngFilterAverage | kPngFilterPaeth);
  return filters;
}

void filter_png_row(const std::uint8_t *row, const std::uint8_t *above, std::size_t row_bytes,
                    std::size_t bpp, unsigned filters, std::uint8_t *scratch, std::uint8_t *out) {
  const std::uint8_t *best = row;
  std::uint8_t type = 0;
  Sum least = kNoSum;
  if ((filters & kPngFilterNone) != 0 && filters != kPngFilterNone) least = sum_of(row, row_bytes);
  std::uint8_t *trial = scratch;
  std::uint8_t *spare = scratch + row_bytes;
  const auto consider = [&](Sum sum, std::uint8_t kind) {
    if (sum == kNoSum || (sum >= least && least != kNoSum)) return;
    least = sum;
    best = trial;
    type = kind;
    std::swap(trial, spare);
  };
  if ((filters & kPngFilterSub) != 0)
    consider(try_filter<kPngFilterSub>(row, above, row_bytes, bpp, least, trial), 1);
  if ((filters & kPngFilterUp) != 0)
    consider(try_filter<kPngFilterUp>(row, above, row_bytes, bpp, least, trial), 2);
  if ((filters & kPngFilterAverage) != 0)
    consider(try_filter<kPngFilterAverage>(row, above, row_bytes, bpp, least, trial), 3);
  if ((filters & kPngFilterPaeth) != 0)
    consider(try_filter<kPngFilterPaeth>(row, above, row_bytes, bpp, least, trial), 4);
  out[0] = type;
  std::memcpy(out + 1, best, row_bytes);
}

}  // namespace imaging::codec
