// Horizontal filter weights in the shape of the integer pass, which multiplies two source pixels
// by two weights in one SSE2 instruction (pmaddwd): 16-bit weights with 14 fraction bits, taken
// in pairs, each pair repeated for the four channels, every output's run widened by zero weights
// to start on an even pixel and hold whole pairs. The quantised weights of each output sum to
// exactly 1, so flat areas stay flat.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "filter_taps.hpp"
#include "scratch.hpp"

namespace imaging::raster {

constexpr int kWeightBits = 14;

// One 16-byte element of the integer pass's arrays (a bare __m128i would lose its alignment
// attribute as a template argument).
struct Lanes {
  __m128i v;
};
struct LanesF {
  __m128 v;
};

class PairTaps {
 public:
  // Packs `taps` (for `outputs` outputs); false when the memory cannot be had.
  bool pack(const FilterTaps &taps, std::int32_t outputs);

  // Pairs of source pixels counted from taps.lowest(): output i reads pairs
  // [first_pair(i), first_pair(i) + pair_count(i)).
  std::int32_t first_pair(std::int32_t i) const { return first_[i]; }
  std::int32_t pair_count(std::int32_t i) const { return count_[i]; }
  const Lanes *weights(std::int32_t i) const { return weights_.get() + std::size_t(i) * stride_; }
  // Pairs any output reads.
  std::int32_t pairs() const { return pairs_; }

 private:
  void pack_one(const FilterTaps &taps, std::int32_t i);

  Scratch<std::int32_t> first_, count_;
  Scratch<Lanes> weights_;
  std::int32_t stride_ = 0, pairs_ = 0;
};

}  // namespace imaging::raster
