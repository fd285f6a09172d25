// Weights of the separable filter along one axis: for each output pixel, the run of source
// pixels it reads and how much each counts (summing to 1). Runs start and end no earlier than
// the previous output's, which lets the vertical pass keep only a window of filtered rows.
#pragma once

#include <cstdint>

#include "geometry.hpp"
#include "scratch.hpp"

namespace imaging::raster {

enum class Kernel {
  Nearest,   // the source pixel under the output pixel's centre
  Bilinear,  // the two nearest, by distance
  Lanczos3,  // windowed sinc over 3 pixels each side, widened by the reduction factor
};

class FilterTaps {
 public:
  // Weights for `outputs` output pixels along `map`; false when the memory cannot be had.
  bool compute(const AxisMap &map, std::int32_t outputs, Kernel kernel);

  std::int32_t first(std::int32_t i) const { return first_[i]; }  // virtual source pixel
  std::int32_t count(std::int32_t i) const { return count_[i]; }
  const float *weights(std::int32_t i) const { return weights_.get() + std::size_t(i) * stride_; }
  std::int32_t max_count() const { return stride_; }
  // Virtual source pixels [lowest, highest) read by any output.
  std::int32_t lowest() const { return first_[0]; }
  std::int32_t highest() const { return first_[outputs_ - 1] + count_[outputs_ - 1]; }

 private:
  void compute_one(std::int32_t i, double centre, std::int32_t inputs, Kernel kernel);

  Scratch<std::int32_t> first_, count_;
  Scratch<float> weights_;
  std::int32_t stride_ = 0, outputs_ = 0;
  double scale_ = 1, support_ = 1;  // kernel stretch and reach, in source pixels
};

}  // namespace imaging::raster
