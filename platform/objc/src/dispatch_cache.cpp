// The per-class dispatch cache (see internal/dispatch_cache.hpp). Kept at most half full so
// that probe sequences stay short; selectors are never removed one by one, only all at once.
#include "internal/dispatch_cache.hpp"

#include <cstdint>

namespace objc::internal {

std::size_t DispatchCache::slot_for(SEL selector) const {
  // Fibonacci hashing: selectors are heap addresses, so their low bits carry little.
  uint32_t key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(selector));
  return static_cast<std::size_t>(key * 2654435769u) & (slots_.size() - 1);
}

CacheEntry *DispatchCache::find(SEL selector) {
  if (slots_.empty()) return nullptr;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_for(selector);; i = (i + 1) & mask) {
    CacheEntry &entry = slots_[i];
    if (entry.selector == selector) return &entry;
    if (entry.selector == nullptr) return nullptr;
  }
}

CacheEntry *DispatchCache::insert(SEL selector, Method method) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_for(selector);
  while (slots_[i].selector != nullptr) i = (i + 1) & mask;
  slots_[i] = CacheEntry{selector, method, nullptr};
  ++used_;
  return &slots_[i];
}

void DispatchCache::grow() {
  std::vector<CacheEntry> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, CacheEntry{});
  used_ = 0;
  for (const CacheEntry &entry : old) {
    if (entry.selector == nullptr) continue;
    insert(entry.selector, entry.method)->matched_signature = entry.matched_signature;
  }
}

void DispatchCache::clear() {
  slots_.clear();
  used_ = 0;
}

}  // namespace objc::internal
