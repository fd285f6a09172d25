// The set of live object addresses, asked on every send: open addressing with linear probing
// over a power-of-two table kept at most half full, and Fibonacci hashing, so that a lookup is
// a multiply, a shift and usually one probe. Removal shifts later entries back instead of
// leaving tombstones, so the table never degrades however many objects come and go. Guarded by
// the runtime lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma GCC visibility push(hidden)

namespace objc::internal {

class LiveTable {
 public:
  bool contains(const void *address) const {
    if (slots_.empty() || address == nullptr) return false;
    for (std::size_t i = home(address);; i = next(i)) {
      if (slots_[i] == address) return true;
      if (slots_[i] == nullptr) return false;
    }
  }
  void insert(const void *address);  // address is not in the table yet
  void erase(const void *address);
  std::size_t size() const { return used_; }

 private:
  std::size_t home(const void *address) const {
    auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    return static_cast<std::size_t>((key * 2654435769u) >> shift_);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void grow();

  std::vector<const void *> slots_;  // nullptr marks a free slot
  std::size_t used_ = 0;
  unsigned shift_ = 32;  // 32 - log2(slots_.size())
};

}  // namespace objc::internal

#pragma GCC visibility pop
