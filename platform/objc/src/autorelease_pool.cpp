// Autorelease pools: a stack per thread. All of a thread's pools share one vector of objects;
// each pool is a mark in it. A pool token is a number that is never reused on that thread, so
// popping a pool that is already gone is recognised instead of draining a newer one.
//
// Draining works from the top of the vector, one object at a time, re-reading the stack after
// every release: an object autoreleased by a -dealloc lands on top and is drained with the pool
// being drained; a pool pushed and popped inside a -dealloc is nested above it. Objects go out
// in the reverse order of their autorelease.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "internal/objects.hpp"
#include "objc/debug.hpp"

namespace objc::internal {
namespace {

struct PoolMark {
  uintptr_t token;
  std::size_t first_object;  // index into PoolStack::objects
};

struct PoolStack {
  std::vector<id> objects;
  std::vector<PoolMark> pools;
  uintptr_t next_token = 1;

  // Drains the pools from the top down to (and including) pool number `index`.
  void drain_down_to(std::size_t index);
  ~PoolStack();
};

// The thread's pools end with the thread. An exception cannot leave a thread-exit destructor.
PoolStack::~PoolStack() {
  try {
    drain_down_to(0);
  } catch (...) {
    std::fprintf(stderr, "objc: an exception was raised while draining a thread's pools\n");
  }
}

void PoolStack::drain_down_to(std::size_t index) {
  while (pools.size() > index) {
    if (objects.size() > pools.back().first_object) {
      id object = objects.back();
      objects.pop_back();
      objc_release(object);
    } else {
      pools.pop_back();
    }
  }
}

PoolStack &this_thread_pools() {
  thread_local PoolStack stack;
  return stack;
}

std::atomic<std::size_t> leaked{0};

}  // namespace

void add_to_autorelease_pool(id object) {
  PoolStack &stack = this_thread_pools();
  if (stack.pools.empty()) {
    leaked.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr,
                 "objc: object %p of class %s autoreleased with no pool in place - just "
                 "leaking\n",
                 static_cast<void *>(object), object_getClassName(object));
    return;
  }
  stack.objects.push_back(object);
}

}  // namespace objc::internal

extern "C" void *objc_autoreleasePoolPush(void) {
  auto &stack = objc::internal::this_thread_pools();
  uintptr_t token = stack.next_token++;
  stack.pools.push_back({token, stack.objects.size()});
  return reinterpret_cast<void *>(token);
}

extern "C" void objc_autoreleasePoolPop(void *pool) {
  auto &stack = objc::internal::this_thread_pools();
  auto token = reinterpret_cast<uintptr_t>(pool);
  for (std::size_t i = stack.pools.size(); i-- > 0;) {
    if (stack.pools[i].token == token) {
      stack.drain_down_to(i);
      return;
    }
  }
  std::fprintf(stderr, "objc: autorelease pool %p is not on this thread's stack; ignored\n", pool);
}

namespace objc {

std::size_t pool_depth() { return internal::this_thread_pools().pools.size(); }

std::size_t leaked_without_pool() { return internal::leaked.load(std::memory_order_relaxed); }

}  // namespace objc
