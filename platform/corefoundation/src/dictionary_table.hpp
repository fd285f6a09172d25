// The hash table inside a CFDictionary: pairs of pointers whose retain, release, equality and
// hash come from the dictionary's callbacks (pointer identity where a callback is nil). The
// table calls release only after a pair has left it, so that a release callback that reenters
// the dictionary finds it consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "CoreFoundation/CFDictionary.h"

namespace cf {

class DictionaryTable {
 public:
  // Nil callback structures mean identity; the structures are copied.
  DictionaryTable(const CFDictionaryKeyCallBacks *keys, const CFDictionaryValueCallBacks *values,
                  CFIndex capacity);
  ~DictionaryTable();
  DictionaryTable(const DictionaryTable &) = delete;
  DictionaryTable &operator=(const DictionaryTable &) = delete;

  CFIndex Count() const { return static_cast<CFIndex>(pairs_.size()); }
  // The stored value for key, through *value; false when key is absent.
  bool Find(const void *key, const void **value) const;
  bool ContainsValue(const void *value) const;

  void Add(const void *key, const void *value);  // only when key is absent
  void Set(const void *key, const void *value);
  void Replace(const void *key, const void *value);  // only when key is present
  void Remove(const void *key);
  void RemoveAll();

  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto &pair : pairs_) visit(pair.first, pair.second);
  }
  const CFDictionaryKeyCallBacks &key_callbacks() const { return keys_; }
  const CFDictionaryValueCallBacks &value_callbacks() const { return values_; }

 private:
  struct KeyHash {
    CFDictionaryHashCallBack hash;
    std::size_t operator()(const void *key) const {
      return hash != nullptr ? hash(key) : reinterpret_cast<uintptr_t>(key);
    }
  };
  struct KeyEqual {
    CFDictionaryEqualCallBack equal;
    bool operator()(const void *a, const void *b) const {
      return a == b || (equal != nullptr && equal(a, b));
    }
  };
  using Pairs = std::unordered_map<const void *, const void *, KeyHash, KeyEqual>;

  const void *RetainKey(const void *key) const;
  const void *RetainValue(const void *value) const;
  void ReleaseKey(const void *key) const;
  void ReleaseValue(const void *value) const;
  void ReleaseAll(Pairs &pairs) const;

  CFDictionaryKeyCallBacks keys_;
  CFDictionaryValueCallBacks values_;
  Pairs pairs_;
};

}  // namespace cf
