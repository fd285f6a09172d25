// The live-object set (see internal/live_table.hpp).
#include "internal/live_table.hpp"

namespace objc::internal {

void LiveTable::insert(const void *address) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  std::size_t i = home(address);
  while (slots_[i] != nullptr) i = next(i);
  slots_[i] = address;
  ++used_;
}

// Backward-shift deletion: after emptying a slot, every entry further along the same run that
// could live in the hole (its home is not between the hole and itself) moves into it.
void LiveTable::erase(const void *address) {
  if (!contains(address)) return;
  std::size_t hole = home(address);
  while (slots_[hole] != address) hole = next(hole);
  slots_[hole] = nullptr;
  --used_;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = next(hole); slots_[i] != nullptr; i = next(i)) {
    std::size_t distance_from_home = (i - home(slots_[i])) & mask;
    std::size_t distance_from_hole = (i - hole) & mask;
    if (distance_from_home >= distance_from_hole) {
      slots_[hole] = slots_[i];
      slots_[i] = nullptr;
      hole = i;
    }
  }
}

void LiveTable::grow() {
  std::vector<const void *> old = std::move(slots_);
  std::size_t capacity = old.empty() ? 1024 : old.size() * 2;
  slots_.assign(capacity, nullptr);
  shift_ = 32;
  for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
  used_ = 0;
  for (const void *address : old) {
    if (address != nullptr) insert(address);
  }
}

}  // namespace objc::internal
