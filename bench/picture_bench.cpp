// The picture bridge's pixel loops on a 4000 × 3000 picture with padded rows, each against
// memcpy of the same bytes in the same run. Read the `vs_memcpy` counter: the loop's bytes per
// second over memcpy's (1.0 = as fast as memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "picture/pixel_copy.h"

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

// Seconds memcpy takes for `bytes`, the baseline of the same run (best of a few).
double MemcpySeconds(size_t bytes) {
  Pictures &p = Shared();
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::memcpy(p.out.data(), p.picture.data(), bytes);
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

template <class Loop>
void RunAgainstMemcpy(benchmark::State &state, size_t bytes, Loop &&loop) {
  double baseline = MemcpySeconds(bytes);
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    loop();
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["vs_memcpy"] = baseline / best;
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

BENCHMARK(PictureToImageWithoutMask)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureToImageWithMask)->Unit(benchmark::kMillisecond);
BENCHMARK(AlphaToMask)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
