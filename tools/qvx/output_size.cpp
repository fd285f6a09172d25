#include "output_size.hpp"

#include <algorithm>
#include <cmath>

#include "imaging/bitmap.hpp"

namespace qvx {
namespace {

int64_t whole(double points) {
  if (!(points < 9e18)) return INT64_MAX;  // also NaN: as large as can be, refused later
  return std::max<int64_t>(1, std::llround(points));
}

// imageByScalingToSize's proportional rule in its own single precision: the source's longer
// side takes the requested length and the other follows; a square source takes the box as it
// is.
ScaleRequest longer_side(const ScaleRequest &source, float width, float height) {
  float sw = float(source.width), sh = float(source.height);
  if (sw == sh) return {width, height};
  if (sw > sh) return {width, sh * (width / sw)};
  return {sw * (height / sh), height};
}

// The factor that brings the source inside the box; a side left out bounds nothing.
double inside_factor(const ScaleRequest &source, const SizeBox &box) {
  double factor = INFINITY;
  if (box.width) factor = std::min(factor, *box.width / source.width);
  if (box.height) factor = std::min(factor, *box.height / source.height);
  return factor;
}

bool fits_inside(const ScaleRequest &source, const SizeBox &box) {
  return source.width <= box.width.value_or(INFINITY) &&
         source.height <= box.height.value_or(INFINITY);
}

}  // namespace

std::optional<WholeSize> fitted_size(const ScaleRequest &source, const SizeBox &box, SizeRule rule,
                                     bool enlarge) {
  if (!enlarge && fits_inside(source, box)) return std::nullopt;
  ScaleRequest out;
  if (rule == SizeRule::FitInside) {
    double factor = inside_factor(source, box);
    out = {source.width * factor, source.height * factor};
  } else if (rule == SizeRule::Exact) {
    out = {*box.width, *box.height};
  } else {
    out = longer_side(source, float(*box.width), float(*box.height));
  }
  return WholeSize{whole(out.width), whole(out.height)};
}

std::string output_size_problem(const WholeSize &size) {
  bool fits = size.wide <= imaging::kMaxDimension && size.high <= imaging::kMaxDimension &&
              size.wide * size.high <= imaging::kMaxPixels;
  if (fits) return "";
  return "output " + std::to_string(size.wide) + " \u00d7 " + std::to_string(size.high) +
         " is over the limit";
}

}  // namespace qvx
