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

// `wanted` workers (asked is whether -j gave them) for these jobs, fewer when their inputs
// are so large that that many would not fit the budget; at least one.
WorkerPlan workers_within_memory(int wanted, bool asked, const std::vector<ConversionJob> &jobs,
                                 uint64_t max_input);

}  // namespace qvx
