// Autorelease pools: a stack per thread. All of a thread's pools share one vector of objects;
// each pool is a mark in it. A pool token is a number that is never reused on that thread, so
// popping a pool that is already gone is recognised instead of draining a newer one. A push that
// finds no room answers nil, which no pool has.
//
// Draining works from the top of the vector, one object at a time, re-reading the stack after
// every release: an object autoreleased by a -dealloc lands on top and is drained with the pool
// being drained; a pool pushed and popped inside a -dealloc is nested above it. Objects go out
// in the reverse order of their autorelease.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "fault/fault.h"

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

// Nil when the stack has no room for one more pool (fault site "objc.pool.push"): objects
// autoreleased then go to the pool below, and popping nil does nothing.
extern "C" void *objc_autoreleasePoolPush(void) {
  auto &stack = objc::internal::this_thread_pools();
  if (qvx_fault_hit("objc.pool.push")) return nullptr;
  try {
    stack.pools.push_back({stack.next_token, stack.objects.size()});
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return reinterpret_cast<void *>(stack.next_token++);
}

extern "C" void objc_autoreleasePoolPop(void *pool) {
  if (pool == nullptr) return;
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
