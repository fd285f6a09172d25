// The per-class dispatch cache: selector -> method, an open-addressing table with linear
// probing, so that a send costs one multiplicative hash and usually one probe. Each entry also
// remembers the last call signature (by address) that was found to match the method, so that a
// call site sending the same message again skips the comparison. Guarded by the runtime lock.
#pragma once

#include <cstddef>
#include <vector>

#include "objc/runtime.h"

namespace objc::internal {

struct CacheEntry {
  SEL selector = nullptr;
  Method method = nullptr;
  const char *matched_signature = nullptr;
};

class DispatchCache {
 public:
  // The entry for selector, or nullptr when the cache does not hold it.
  CacheEntry *find(SEL selector);
  // Adds selector -> method (not present yet) and answers its entry.
  CacheEntry *insert(SEL selector, Method method);
  // Forgets everything, as after a method was added to the class or a superclass.
  void clear();

 private:
  std::size_t slot_for(SEL selector) const;
  void grow();

  std::vector<CacheEntry> slots_;  // size is zero or a power of two
  std::size_t used_ = 0;
};

}  // namespace objc::internal
