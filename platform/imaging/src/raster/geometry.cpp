/*
 * Turns floating-point rectangles into runs of whole destination pixels with edge coverage, and
 * into maps from those pixels back to the source. A draw handles each axis separately: the span is
 * cut to both surfaces, rounded outward to pixels, and then mapped along the uncut line. A fill
 * needs only the clipping and the rounding. Splitting a run into stretches of equal cover is a
 * later step on the finished run. Rectangles should pass rect_usable first, since the cut divides
 * by their destination length. No state is kept between calls.
 */
#include "geometry.hpp"

#include <algorithm>
#include <cmath>

namespace imaging::raster {
namespace {

// Cuts the span to source [0, source_limit] and destination [0, dest_limit], keeping the
// mapping between them. False when no destination length is left or the mapping is degenerate.
bool cut_axis(AxisSpan &span, double source_limit, double dest_limit) {
  // A zero, subnormal, infinite or NaN ratio is refused, because the positions below are found by
  // dividing by k.
  const double k = (span.s1 - span.s0) / (span.d1 - span.d0);  // source units a destination unit
  if (!std::isnormal(k) || k <= 0) return false;
  double lo = std::max(span.d0, 0.0);
  double hi = std::min(span.d1, dest_limit);
  // Destination positions where the source reaches 0 and source_limit.
  double at_zero = span.reversed ? span.d0 + span.s1 / k : span.d0 - span.s0 / k;
  // Reversed example with k = 1, d0 = 0, s1 = 8 and source_limit 5: the source reaches 5 at
  // destination 3 and 0 at destination 8, so 3..8 is kept.
  double at_limit = span.reversed ? span.d0 + (span.s1 - source_limit) / k
                                  : span.d0 + (source_limit - span.s0) / k;
  if (span.reversed) {
    hi = std::min(hi, at_zero);
    lo = std::max(lo, at_limit);
  } else {
    lo = std::max(lo, at_zero);
    hi = std::min(hi, at_limit);
  }
  if (!(hi > lo)) return false;
  // When reversed, the low source end belongs to the high destination end: above, 8 - 8 = 0 and 8
  // - 3 = 5. The clamps below absorb rounding.
  double s_lo = span.reversed ? span.s1 - (hi - span.d0) * k : span.s0 + (lo - span.d0) * k;
  double s_hi = span.reversed ? span.s1 - (lo - span.d0) * k : span.s0 + (hi - span.d0) * k;
  span = {lo, hi, std::clamp(s_lo, 0.0, source_limit), std::clamp(s_hi, 0.0, source_limit),
          span.reversed};
  return true;
}

int quantise_cover(double cover) { return clamp_to_int(std::lround(cover * 255.0), 0, 255); }

// Pixels of [d0, d1) inside [0, limit], with edge pixels covered less than 1/510 dropped.
bool pixel_run(double d0, double d1, std::int32_t limit, PixelRun &out) {
  // For [2.25, 5.5) the run is 2..6, with first cover 0.75 × 255 → 191 and last cover 0.5 × 255 →
  // 128.
  PixelRun run;
  run.begin = clamp_to_int(std::floor(d0), 0, limit);
  run.end = clamp_to_int(std::ceil(d1), 0, limit);
  if (run.length() <= 0) return false;
  // Both edges fall in the same pixel, so its cover is the span's whole length.
  if (run.length() == 1) {
    run.first_cover = run.last_cover = quantise_cover(d1 - d0);
  } else {
    run.first_cover = quantise_cover(run.begin + 1 - d0);
    run.last_cover = quantise_cover(d1 - (run.end - 1));
    // With a faint edge pixel dropped, its neighbour becomes the edge and is fully covered, unless
    // it is also the other edge, whose cover it then keeps.
    if (run.first_cover == 0) {
      ++run.begin;
      run.first_cover = run.length() == 1 ? run.last_cover : 255;
    }
    if (run.last_cover == 0) {
      --run.end;
      run.last_cover = run.length() == 1 ? run.first_cover : 255;
    }
  }
  if (run.length() <= 0 || run.first_cover == 0) return false;
  out = run;
  return true;
}

// The mapping of the run's pixels onto the source along `line` (the uncut span, whose proportion
// the cut one may have lost to rounding); only the cut span's source pixels may be read.
AxisMap axis_map(const AxisSpan &cut, const AxisSpan &line, const PixelRun &run,
                 std::int32_t source_limit) {
  AxisMap map;
  map.reversed = line.reversed;
  map.pixel_begin = clamp_to_int(std::floor(cut.s0), 0, source_limit - 1);
  map.pixel_end = clamp_to_int(std::ceil(cut.s1), map.pixel_begin + 1, source_limit);
  map.step = (line.s1 - line.s0) / (line.d1 - line.d0);
  // Virtual pixels count back from pixel_end when reversed. In the example above, from = 5 - 8 =
  // -3 and a run beginning at 3 gives offset 0. The offset belongs to the first pixel's leading
  // edge; FilterTaps adds the half step to its centre.
  double from = line.reversed ? map.pixel_end - line.s1 : line.s0 - map.pixel_begin;
  map.offset = from + (run.begin - line.d0) * map.step;
  return map;
}

bool place_axis(double d, double dw, double s, double sw, bool reversed, std::int32_t source_limit,
                std::int32_t dest_limit, PixelRun &run, AxisMap &map) {
  const AxisSpan line{d, d + dw, s, s + sw, reversed};
  AxisSpan cut = line;
  if (!cut_axis(cut, source_limit, dest_limit)) return false;
  if (!pixel_run(cut.d0, cut.d1, dest_limit, run)) return false;
  map = axis_map(cut, line, run, source_limit);
  return true;
}

}  // namespace

// NaN sizes fail the > 0 tests, and the sums catch infinite sizes as well as finite values that
// overflow when added.
bool rect_usable(const FloatRect &rect) {
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y)) return false;
  if (!(rect.width > 0) || !(rect.height > 0)) return false;
  return std::isfinite(rect.x + rect.width) && std::isfinite(rect.y + rect.height);
}

// The limits are tested before the cast, since converting an out-of-range double is undefined. The
// cast truncates, so callers round first.
std::int32_t clamp_to_int(double v, std::int32_t low, std::int32_t high) {
  if (!(v > low)) return low;  // also NaN
  if (!(v < high)) return high;
  return static_cast<std::int32_t>(v);
}

// Only rows can be flipped. `out` is written once both axes succeed.
bool place_draw(const FloatRect &destination, const FloatRect &source, bool flip,
                std::int32_t source_w, std::int32_t source_h, std::int32_t dest_w,
                std::int32_t dest_h, Placement &out) {
  Placement placed;
  if (!place_axis(destination.x, destination.width, source.x, source.width, false, source_w, dest_w,
                  placed.columns, placed.x) ||
      !place_axis(destination.y, destination.height, source.y, source.height, flip, source_h,
                  dest_h, placed.rows, placed.y)) {
    return false;
  }
  out = placed;
  return true;
}

// On false, `columns` may already be set while `rows` is not, so neither should be used.
bool place_fill(const FloatRect &rect, std::int32_t dest_w, std::int32_t dest_h, PixelRun &columns,
                PixelRun &rows) {
  double x0 = std::max(rect.x, 0.0), x1 = std::min(rect.x + rect.width, double(dest_w));
  double y0 = std::max(rect.y, 0.0), y1 = std::min(rect.y + rect.height, double(dest_h));
  if (!(x1 > x0) || !(y1 > y0)) return false;
  return pixel_run(x0, x1, dest_w, columns) && pixel_run(y0, y1, dest_h, rows);
}

// Starts count from the run's beginning. Length 4 with covers 191 and 128 gives {0, 1, 191}, {1,
// 2, 255}, {3, 1, 128}. A single pixel is handled apart, or it could be emitted as both edges.
int segments_of(const PixelRun &run, Segment (&out)[3]) {
  const std::int32_t n = run.length();
  if (n == 1) {
    out[0] = {0, 1, run.first_cover};
    return 1;
  }
  int count = 0;
  std::int32_t start = 0, stop = n;
  if (run.first_cover < 255) out[count++] = {start++, 1, run.first_cover};
  if (run.last_cover < 255) --stop;
  if (stop > start) out[count++] = {start, stop - start, 255};
  if (run.last_cover < 255) out[count++] = {n - 1, 1, run.last_cover};
  return count;
}

}  // namespace imaging::raster
