/*
 * Limits a batch's workers so that their estimated memory stays within half of what is free. Each
 * worker is counted as a fixed base plus three times the largest input, as if all had that input
 * at once. At least one worker is always granted when the estimate applies.
 */
#include "worker_budget.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "input_limit.hpp"

namespace qvx {
namespace {

constexpr uint64_t kWorkerBase = uint64_t{64} << 20;  // bundles, pixels of a typical photo
constexpr uint64_t kInputCopies = 3;

// MemAvailable, or the free pages when the kernel does not say.
uint64_t free_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib << 10;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t largest_input(const std::vector<ConversionJob> &jobs, uint64_t max_input) {
  uint64_t largest = 0;
  for (const ConversionJob &job : jobs) {
    struct stat info {};
    if (stat(job.input.c_str(), &info) != 0) continue;
    // For a pipe or device st_size does not tell how much will be read, so the input limit stands
    // in.
    uint64_t size = S_ISREG(info.st_mode) ? uint64_t(info.st_size) : max_input;
    largest = std::max(largest, std::min(size, max_input));
  }
  return largest;
}

// Rounds up, so a single byte shows as 1.
std::string megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

WorkerPlan plan_workers(int wanted, bool asked, uint64_t largest_input, uint64_t free_memory) {
  uint64_t budget = free_memory / 2;
  uint64_t each = kWorkerBase + kInputCopies * largest_input;
  // Free memory that could not be found out is 0, and then the wanted number stands.
  if (budget == 0) return {wanted, ""};
  // With 1024 MB free and a largest input of 20 MB, the budget is 512 and each worker 64 + 60 =
  // 124, so 4 fit; "-j 8" is noted as taking 992 MB.
  int fit = static_cast<int>(std::clamp<uint64_t>(budget / each, 1, 1024));
  if (wanted <= fit) return {wanted, ""};
  std::string note;
  if (asked) {
    note = "-j " + std::to_string(wanted) + " would take about " + megabytes(each * wanted) +
           " MB, more than half the free memory (" + megabytes(budget) +
           " MB): " + std::to_string(fit) + (fit == 1 ? " worker" : " workers");
  }
  return {fit, note};
}

WorkerPlan workers_within_memory(int wanted, bool asked, const std::vector<ConversionJob> &jobs,
                                 uint64_t max_input) {
  return plan_workers(wanted, asked, largest_input(jobs, max_input), free_memory());
}

}  // namespace qvx
