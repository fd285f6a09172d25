// The picture bridge's pixel loops on a 4000 × 3000 picture with padded rows, each against
// memcpy of the same bytes in the same run. Read the `vs_memcpy` counter: the loop's bytes per
// second over memcpy's (1.0 = as fast as memcpy), from the best time of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/pixel_copy.h"
#include "timing.hpp"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kPaddedRow = kWidth * 4 + 48;  // worlds pad their rows

struct Pictures {
  std::vector<uint8_t> picture = std::vector<uint8_t>(size_t(kPaddedRow) * kHeight);
  std::vector<uint8_t> mask = std::vector<uint8_t>(size_t(kPaddedRow) * kHeight);
  std::vector<uint8_t> out = std::vector<uint8_t>(size_t(kWidth) * 4 * kHeight);
  Pictures() {
    for (size_t i = 0; i < picture.size(); ++i) {
      picture[i] = uint8_t(i * 7);
      mask[i] = uint8_t(i * 13);
    }
  }
};

Pictures &Shared() {
  static Pictures pictures;
  return pictures;
}

using bench::SecondsOf;

// Each iteration times memcpy of `bytes` and then the loop, so that both see the same load
// on the machine; the counter compares the best time of each. The reported time is the loop's.
template <class Loop>
void RunAgainstMemcpy(benchmark::State &state, size_t bytes, Loop &&loop) {
  Pictures &p = Shared();
  double best_memcpy = 1e9;
  double best_loop = 1e9;
  for (auto _ : state) {
    best_memcpy = std::min(best_memcpy,
                           SecondsOf([&] { std::memcpy(p.out.data(), p.picture.data(), bytes); }));
    double seconds = SecondsOf(loop);
    best_loop = std::min(best_loop, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["vs_memcpy"] = best_memcpy / best_loop;
  state.counters["memcpy_ms"] = best_memcpy * 1e3;
  state.counters["loop_ms"] = best_loop * 1e3;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void PictureToImageWithoutMask(benchmark::State &state) {
  Pictures &p = Shared();
  RunAgainstMemcpy(state, size_t(kWidth) * 4 * kHeight, [&] {
    CopyColourRows({p.picture.data(), kPaddedRow}, p.out.data(), kWidth * 3, 3, kWidth, kHeight);
  });
}

void PictureToImageWithMask(benchmark::State &state) {
  Pictures &p = Shared();
  RunAgainstMemcpy(state, size_t(kWidth) * 4 * kHeight, [&] {
    CopyMaskedRows({p.picture.data(), kPaddedRow}, {p.mask.data(), kPaddedRow}, p.out.data(),
                   kWidth * 4, 4, kWidth, kHeight);
  });
}

void AlphaToMask(benchmark::State &state) {
  Pictures &p = Shared();
  RunAgainstMemcpy(state, size_t(kWidth) * 4 * kHeight, [&] {
    MaskRowsFromAlpha({p.picture.data(), kPaddedRow}, p.out.data(), kWidth * 4, kWidth, kHeight);
  });
}

BENCHMARK(PictureToImageWithoutMask)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PictureToImageWithMask)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(AlphaToMask)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
