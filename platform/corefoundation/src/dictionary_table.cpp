/*
 * Keeps pairs of pointers in an unordered map whose hashing and equality go through the callbacks
 * copied at construction. What the retain callbacks return is what gets stored, and the matching
 * release callbacks are applied to those stored pointers when they are replaced, removed or
 * destroyed.
 */
#include "dictionary_table.hpp"

#include <utility>

namespace cf {

// Relies on keys_ being declared before pairs_, since the map's hash and equality are built from
// it.
DictionaryTable::DictionaryTable(const CFDictionaryKeyCallBacks *keys,
                                 const CFDictionaryValueCallBacks *values, CFIndex capacity)
    : keys_(keys != nullptr ? *keys : CFDictionaryKeyCallBacks{}),
      values_(values != nullptr ? *values : CFDictionaryValueCallBacks{}),
      pairs_(capacity > 0 ? static_cast<std::size_t>(capacity) : 0, KeyHash{keys_.hash},
             KeyEqual{keys_.equal}) {}

DictionaryTable::~DictionaryTable() { ReleaseAll(pairs_); }

bool DictionaryTable::Find(const void *key, const void **value) const {
  auto found = pairs_.find(key);
  if (found == pairs_.end()) return false;
  if (value != nullptr) *value = found->second;
  return true;
}

bool DictionaryTable::ContainsValue(const void *value) const {
  for (const auto &pair : pairs_) {
    if (pair.second == value || (values_.equal != nullptr && values_.equal(pair.second, value))) {
      return true;
    }
  }
  return false;
}

void DictionaryTable::Add(const void *key, const void *value) {
  if (pairs_.find(key) != pairs_.end()) return;
  // The retained pointer may differ from key, but must hash and compare like it, or later lookups
  // miss the pair.
  const void *stored_key = RetainKey(key);
  pairs_.emplace(stored_key, RetainValue(value));
}

void DictionaryTable::Set(const void *key, const void *value) {
  auto found = pairs_.find(key);
  if (found == pairs_.end()) return Add(key, value);
  // The new value is retained before the old one is released: setting the same object again, held
  // only by this table, would otherwise free it in between.
  const void *old = std::exchange(found->second, RetainValue(value));
  ReleaseValue(old);
}

void DictionaryTable::Replace(const void *key, const void *value) {
  if (pairs_.find(key) != pairs_.end()) Set(key, value);
}

void DictionaryTable::Remove(const void *key) {
  // Extracting detaches the node but keeps its pointers readable, so both releases run with the
  // pair already gone from the table.
  auto node = pairs_.extract(key);
  if (node.empty()) return;
  ReleaseKey(node.key());
  ReleaseValue(node.mapped());
}

void DictionaryTable::RemoveAll() {
  Pairs gone(0, KeyHash{keys_.hash}, KeyEqual{keys_.equal});
  // After the swap pairs_ is empty, and release callbacks that reenter the table see it so.
  gone.swap(pairs_);
  ReleaseAll(gone);
}

const void *DictionaryTable::RetainKey(const void *key) const {
  return keys_.retain != nullptr ? keys_.retain(nullptr, key) : key;
}

const void *DictionaryTable::RetainValue(const void *value) const {
  return values_.retain != nullptr ? values_.retain(nullptr, value) : value;
}

void DictionaryTable::ReleaseKey(const void *key) const {
  if (keys_.release != nullptr) keys_.release(nullptr, key);
}

void DictionaryTable::ReleaseValue(const void *value) const {
  if (values_.release != nullptr) values_.release(nullptr, value);
}

void DictionaryTable::ReleaseAll(Pairs &pairs) const {
  for (const auto &pair : pairs) {
    ReleaseKey(pair.first);
    ReleaseValue(pair.second);
  }
  pairs.clear();
}

}  // namespace cf
