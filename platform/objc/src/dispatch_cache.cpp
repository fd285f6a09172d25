// The per-class dispatch cache (see internal/dispatch_cache.hpp). Kept at most half full so
// that probe sequences stay short; selectors are never removed one by one, only all at once.
#include "internal/dispatch_cache.hpp"

namespace objc::internal {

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
  std::size_t capacity = old.empty() ? 16 : old.size() * 2;
  slots_.assign(capacity, CacheEntry{});
  shift_ = 32;
  for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
  used_ = 0;
  for (const CacheEntry &entry : old) {
    if (entry.selector == nullptr) continue;
    insert(entry.selector, entry.method)->matched_signature = entry.matched_signature;
  }
}

void DispatchCache::clear() {
  slots_.clear();
  used_ = 0;
  shift_ = 32;
}

}  // namespace objc::internal
