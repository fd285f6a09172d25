// The imaging pool: every task of a call runs once, whatever the limit; a task's exception
// reaches the caller after the rest have run; calls may come from several threads at once and
// from inside a task.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/parallel.hpp"

namespace {

// Sets the process-wide limit for one scope. The destructor goes back to the default even when an
// ASSERT returns early or an exception passes through; guards do not nest, since the limit found
// on entry is not kept.
struct LimitGuard {
  explicit LimitGuard(unsigned n) { imaging::set_worker_limit(n); }
  ~LimitGuard() { imaging::set_worker_limit(0); }
};

TEST(Parallel, EveryTaskRunsOnceWhateverTheLimit) {
  for (unsigned limit : {1u, 2u, 7u, 64u}) {
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(500)}) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << ", " << count << " tasks");
      LimitGuard guard(limit);
      // One counter per task, all starting at zero. They are atomic so that a task wrongly run on
      // two threads at once is still counted twice.
      std::vector<std::atomic<int>> runs(count);
      imaging::parallel_for(count, [&](std::size_t i) { ++runs[i]; });
      for (const std::atomic<int> &r : runs) EXPECT_EQ(r.load(), 1);
    }
  }
}

TEST(Parallel, TheLimitIsAtLeastOneAndCanBeSet) {
  // Without a set limit the number depends on the machine, so only the lower bound can be stated.
  EXPECT_GE(imaging::worker_limit(), 1u);
  LimitGuard guard(3);
  EXPECT_EQ(imaging::worker_limit(), 3u);
}

TEST(Parallel, NoMoreThreadsThanTasksOrTheLimit) {
  LimitGuard guard(4);
  for (std::size_t count : {std::size_t(2), std::size_t(40)}) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    imaging::parallel_for(count, [&](std::size_t) {
      const int now = ++inside;
      // Raises most to now unless another task has already stored more. A failed exchange reloads
      // seen, and the loop ends once now is no longer larger, so a smaller late value cannot
      // overwrite the peak.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      // Keeps each task inside long enough for others to overlap with it; otherwise the count
      // could stay at 1 and the check would prove little.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      --inside;
    });
    // Two tasks may use at most 2 threads and forty at most 4. This is an upper bound: fewer is no
    // failure.
    EXPECT_LE(most.load(), int(std::min<std::size_t>(count, 4)));
  }
}

TEST(Parallel, AFailingTaskIsRethrownAfterTheOthersRan) {
  LimitGuard guard(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(imaging::parallel_for(100,
                                     [&](std::size_t i) {
                                       ++ran;
                                       if (i == 17) throw std::runtime_error("task 17");
                                     }),
               std::runtime_error);
  // The failing task counts itself before it throws, so 100 means that the 82 tasks after it were
  // not given up.
  EXPECT_EQ(ran.load(), 100);
}

TEST(Parallel, CallsFromSeveralThreadsAndFromInsideTasks) {
  LimitGuard guard(4);
  std::atomic<long> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      // Each outer task starts a call of its own while the workers may all be busy with outer
      // tasks. If the inner call only waited for a free worker, the joins below could hang.
      imaging::parallel_for(20, [&](std::size_t) {
        imaging::parallel_for(10, [&](std::size_t j) { total += long(j); });
      });
    });
  }
  for (std::thread &t : callers) t.join();
  // Each inner call adds 0 + 1 + ... + 9 = 45, so the total is 4 × 20 × 45 = 3600.
  EXPECT_EQ(total.load(), 4L * 20 * 45);
}

}  // namespace
