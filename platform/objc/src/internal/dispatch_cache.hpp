// The per-class dispatch cache: selector -> method, an open-addressing table with linear
// probing, so that a send costs one multiplicative hash and usually one probe. Each entry also
// remembers the last call signature (by address) that was found to match the method, so that a
// call site sending the same message again skips the comparison. Guarded by the runtime lock.
#pragma once

#include <cstddef>
#include <cstdint>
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
  CacheEntry *find(SEL selector) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = slot_for(selector);; i = (i + 1) & (slots_.size() - 1)) {
      CacheEntry &entry = slots_[i];
      if (entry.selector == selector) return &entry;
      if (entry.selector == nullptr) return nullptr;
    }
  }
  // Adds selector -> method (not present yet) and answers its entry.
  CacheEntry *insert(SEL selector, Method method);
  // Forgets everything, as after a method was added to the class or a superclass.
  void clear();

 private:
  // Fibonacci hashing, taking the product's top bits: selectors are aligned heap addresses,
  // so their own low bits carry little.
  std::size_t slot_for(SEL selector) const {
    auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(selector));
    return static_cast<std::size_t>((key * 2654435769u) >> shift_);
  }
  void grow();

  std::vector<CacheEntry> slots_;  // size is zero or a power of two
  std::size_t used_ = 0;
  unsigned shift_ = 32;  // 32 - log2(slots_.size())
};

}  // namespace objc::internal
