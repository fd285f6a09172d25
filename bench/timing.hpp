// Timing one piece of work inside a benchmark's loop, for the programs that time their subject
// and its baseline in the same iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// The wall-clock seconds `work` takes, its memory writes included.
double SecondsOf(auto &&work) {
  auto start = std::chrono::steady_clock::now();
  work();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
