// How many workers a batch gets within memory, for stated free memory and input sizes: the
// planning step alone, so that budgets far beyond this machine's can be tried.
#include "worker_budget.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace qvx {
namespace {

constexpr uint64_t MB = uint64_t{1} << 20;
constexpr uint64_t GB = uint64_t{1} << 30;

struct BudgetCase {
  const char *what;
  int wanted;
  bool asked;
  uint64_t largest_input;
  uint64_t free_memory;
  int workers;
  bool said;  // whether a line is given for standard error
};

class WorkerBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(WorkerBudget, PlansWorkersWithinHalfTheFreeMemory) {
  const BudgetCase &c = GetParam();
  WorkerPlan plan = plan_workers(c.wanted, c.asked, c.largest_input, c.free_memory);
  EXPECT_EQ(plan.workers, c.workers);
  EXPECT_EQ(!plan.note.empty(), c.said) << plan.note;
  EXPECT_EQ(plan.note.find('\n'), std::string::npos) << "one line: " << plan.note;
}

// Each worker counts 64 MB and three copies of the largest input; the batch keeps to half the
// free memory.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerBudget,
    testing::Values(
        BudgetCase{"default fits small inputs", 8, false, 5 * MB, 16 * GB, 8, false},
        BudgetCase{"asked -j fits small inputs", 3, true, 5 * MB, 16 * GB, 3, false},
        // 2 GB budget / (64 + 3 * 100) MB = 5 workers.
        BudgetCase{"asked -j lowered and said", 8, true, 100 * MB, 4 * GB, 5, true},
        BudgetCase{"default lowered silently", 8, false, 100 * MB, 4 * GB, 5, false},
        // Exactly four workers of 64 + 3 * 64 = 256 MB in a 1 GB budget.
        BudgetCase{"budget met exactly", 4, true, 64 * MB, 2 * GB, 4, false},
        BudgetCase{"budget one byte short", 4, true, 64 * MB, 2 * GB - 2, 3, true},
        BudgetCase{"input over the budget still runs one", 4, true, 2 * GB, 1 * GB, 1, true},
        BudgetCase{"one worker asked over the budget", 1, true, 2 * GB, 1 * GB, 1, false},
        BudgetCase{"free memory unknown keeps -j", 6, true, 1 * GB, 0, 6, false},
        BudgetCase{"no inputs of size", 4, true, 0, 1 * GB, 4, false}),
    [](const testing::TestParamInfo<BudgetCase> &param) {
      std::string name;
      for (const char *p = param.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(WorkerBudget, TheLoweringLineSaysWhatWasAskedWhatItTakesAndWhatRuns) {
  WorkerPlan plan = plan_workers(8, true, 100 * MB, 4 * GB);
  EXPECT_EQ(plan.note,
            "-j 8 would take about 2912 MB, more than half the free memory (2048 MB): 5 workers");
  EXPECT_EQ(plan_workers(4, true, 2 * GB, 1 * GB).note,
            "-j 4 would take about 24832 MB, more than half the free memory (512 MB): 1 worker");
}

}  // namespace
}  // namespace qvx
