#include "filter_taps.hpp"

#include <algorithm>
#include <cmath>

namespace imaging::raster {
namespace {

constexpr double kPi = 3.14159265358979323846;

double lanczos3_exact(double x) {
  if (x < 1e-9) return 1.0;
  double px = kPi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Lanczos-3 from a table of 1/1024 steps, linearly interpolated (within 2e-6 of the exact
// value): two sines per tap would cost more than the filtering of small images.
double lanczos3(double x) {
  constexpr int kSteps = 1024;
  static const struct Table {
    float values[3 * kSteps + 2];
    Table() {
      for (int i = 0; i <= 3 * kSteps + 1; ++i)
        values[i] = float(lanczos3_exact(double(i) / kSteps));
      values[3 * kSteps] = values[3 * kSteps + 1] = 0.0f;
    }
  } table;
  x = std::fabs(x) * kSteps;
  if (!(x < 3 * kSteps)) return 0.0;
  const int i = int(x);
  const double f = x - i;
  return table.values[i] + f * (table.values[i + 1] - table.values[i]);
}

double kernel_value(Kernel kernel, double x) {
  return kernel == Kernel::Lanczos3 ? lanczos3(x) : std::max(0.0, 1.0 - std::fabs(x));
}

}  // namespace

bool FilterTaps::compute(const AxisMap &map, std::int32_t outputs, Kernel kernel) {
  const std::int32_t inputs = map.pixels();
  scale_ = kernel == Kernel::Lanczos3 ? std::max(map.step, 1.0) : 1.0;
  support_ = kernel == Kernel::Nearest ? 0.5 : (kernel == Kernel::Lanczos3 ? 3.0 : 1.0) * scale_;
  // Pixels whose centres lie within the support of a centre: at most 2 × support + 1, and the
  // bounds below add one each side.
  double reach = std::min(double(inputs), std::floor(2 * support_) + 3);
  stride_ = clamp_to_int(reach, 1, inputs);
  outputs_ = outputs;
  if (outputs < 1 || !first_.take(outputs) || !count_.take(outputs) ||
      !weights_.take(std::int64_t(outputs) * stride_)) {
    return false;
  }
  for (std::int32_t i = 0; i < outputs; ++i) {
    compute_one(i, map.offset + (i + 0.5) * map.step, inputs, kernel);
  }
  return true;
}

// The window around the centre, with source pixels past either edge read as the edge pixel, so
// that every output is normalised by a whole window (a cut one would amplify what is left).
// The centre is kept on the source, and the window within one source width of it: beyond
// that the kernel is flat over the source anyway.
void FilterTaps::compute_one(std::int32_t i, double centre, std::int32_t inputs, Kernel kernel) {
  float *w = weights_.get() + std::size_t(i) * stride_;
  centre = std::clamp(centre, 0.0, double(inputs));
  const std::int32_t lo = clamp_to_int(std::floor(centre - support_), -inputs, 2 * inputs - 1);
  const std::int32_t hi = clamp_to_int(std::ceil(centre + support_), lo, 2 * inputs - 1);
  const std::int32_t first = std::clamp(lo, 0, inputs - 1);
  const std::int32_t last = std::min({std::clamp(hi, 0, inputs - 1), first + stride_ - 1});
  first_[i] = first;
  count_[i] = last - first + 1;
  std::fill(w, w + count_[i], 0.0f);
  double sum = 0;
  if (kernel != Kernel::Nearest) {
    for (std::int32_t k = lo; k <= hi; ++k) {
      double v = kernel_value(kernel, (k + 0.5 - centre) / scale_);
      w[std::clamp(k, first, last) - first] += float(v);
      sum += v;
    }
  }
  if (!(sum > 1e-6 * scale_)) {  // nearest: the pixel under the centre, the earlier on an edge
    std::fill(w, w + count_[i], 0.0f);
    w[clamp_to_int(std::ceil(centre) - 1, first, last) - first] = 1.0f;
    return;
  }
  for (std::int32_t k = 0; k < count_[i]; ++k) w[k] = float(w[k] / sum);
}

}  // namespace imaging::raster
