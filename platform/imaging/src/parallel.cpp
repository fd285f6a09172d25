// The pool behind parallel_for: workers wait on one queue of calls; a call asks for as many
// helpers as it has tasks beyond the one its caller runs, and every thread, the caller's too,
// takes task numbers from the call's counter until none is left.
#include "imaging/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace imaging {

namespace {

struct Call {
  const std::function<void(std::size_t)> *task = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::size_t helpers_wanted = 0;  // under the pool's lock
  std::size_t running = 0;         // threads inside run(), under the pool's lock
  std::exception_ptr failure;      // under the pool's lock
  std::condition_variable finished;

  // Takes task numbers until none is left; the first failure is kept.
  std::exception_ptr run() {
    std::exception_ptr first;
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        (*task)(i);
      } catch (...) {
        if (first == nullptr) first = std::current_exception();
      }
    }
    return first;
  }
};

unsigned processors() {
  if (const char *text = std::getenv("QVX_THREADS")) {
    const long n = std::strtol(text, nullptr, 10);
    if (n > 0) return unsigned(std::min(n, 256L));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : threads_) t.join();
  }

  unsigned limit() {
    std::lock_guard lock(mutex_);
    return limit_ != 0 ? limit_ : default_limit_;
  }

  void set_limit(unsigned threads) {
    std::lock_guard lock(mutex_);
    limit_ = threads;
  }

  void run(std::size_t count, const std::function<void(std::size_t)> &task) {
    Call call;
    call.task = &task;
    call.count = count;
    std::unique_lock lock(mutex_);
    const std::size_t threads = std::min<std::size_t>(count, limit_ != 0 ? limit_ : default_limit_);
    call.helpers_wanted = threads - 1;
    if (call.helpers_wanted > 0) {
      start_threads(call.helpers_wanted, lock);
      queue_.push_back(&call);
      wake_.notify_all();
    }
    ++call.running;
    lock.unlock();
    std::exception_ptr mine = call.run();
    lock.lock();
    // No helper may join once the tasks are gone; those inside finish theirs.
    call.helpers_wanted = 0;
    std::erase(queue_, &call);
    --call.running;
    call.finished.wait(lock, [&] { return call.running == 0; });
    if (mine == nullptr) mine = call.failure;
    lock.unlock();
    if (mine != nullptr) std::rethrow_exception(mine);
  }

 private:
  // Enough idle or busy workers that `wanted` helpers can exist; threads are never more than
  // the largest number of helpers a call has asked for.
  void start_threads(std::size_t wanted, std::unique_lock<std::mutex> &) {
    while (threads_.size() < wanted) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error &) {
        break;  // fewer helpers: the callers run the rest themselves
      }
    }
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Call *call = queue_.front();
      if (--call->helpers_wanted == 0) queue_.pop_front();
      ++call->running;
      lock.unlock();
      std::exception_ptr failure = call->run();
      lock.lock();
      if (failure != nullptr && call->failure == nullptr) call->failure = failure;
      if (--call->running == 0) call->finished.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Call *> queue_;
  std::vector<std::thread> threads_;
  unsigned limit_ = 0;
  const unsigned default_limit_ = processors();
  bool stopping_ = false;
};

Pool &pool() {
  static Pool instance;
  return instance;
}

}  // namespace

unsigned worker_limit() { return pool().limit(); }

void set_worker_limit(unsigned threads) { pool().set_limit(threads); }

void parallel_for(std::size_t count, const std::function<void(std::size_t)> &task) {
  if (count == 0) return;
  if (count == 1) {
    task(0);
    return;
  }
  pool().run(count, task);
}

}  // namespace imaging
