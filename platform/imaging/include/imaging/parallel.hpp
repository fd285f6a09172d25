// Work spread over the processors inside one call: a small pool of threads, made as first
// needed and kept for the process, runs the numbered tasks of a call with the calling thread
// taking its share. A call never uses more threads than it has tasks, nor more than the worker
// limit (the processors, or QVX_THREADS when the environment sets it). Tasks of one call run in
// no particular order; the call returns once every task has run.
#pragma once

#include <cstddef>
#include <functional>

namespace imaging {

// Threads one call may use, its caller's included: at least 1.
unsigned worker_limit();

// Sets that limit (0: back to the processors or QVX_THREADS). For benchmarks and tests that
// compare one thread with many.
void set_worker_limit(unsigned threads);

// Runs task(0) .. task(count - 1) and returns when all have run. The first exception a task
// throws is thrown again here, after the others have run.
void parallel_for(std::size_t count, const std::function<void(std::size_t)> &task);

}  // namespace imaging
