// How many worker processes a batch may have within memory: each worker holds its input about
// three times (the read buffer, the host string, the NSData made from it) beside a fixed share
// for the bundles and the pixels, and the batch keeps to half the memory the system has free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert_options.hpp"

namespace qvx {

struct WorkerPlan {
  int workers = 1;
  std::string note;  // a line for standard error when an asked -j was lowered, else empty
};

// `wanted` workers (asked is whether -j gave them) whose largest input is `largest_input` bytes,
// within half of `free_memory`: fewer when that many would not fit, at least one; all of them
// when the free memory is unknown (0).
WorkerPlan plan_workers(int wanted, bool asked, uint64_t largest_input, uint64_t free_memory);

// plan_workers for these jobs (their largest input, each within max_input) and the memory the
// system has free now.
WorkerPlan workers_within_memory(int wanted, bool asked, const std::vector<ConversionJob> &jobs,
                                 uint64_t max_input);

}  // namespace qvx
