// The CFDictionary C API over the dictionary classes' tables.
#include "CoreFoundation/CFDictionary.h"
#include "dictionary_class.hpp"

// The allocator is ignored. Capacity is a sizing hint, not a limit, and zero or a negative number
// counts as no hint. The result is nil when the table or the instance cannot be made.
extern "C" CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef, CFIndex capacity, const CFDictionaryKeyCallBacks *keyCallBacks,
    const CFDictionaryValueCallBacks *valueCallBacks) {
  id made = cf::NewDictionary(cf::MutableDictionaryClass(), capacity, keyCallBacks, valueCallBacks);
  return static_cast<CFMutableDictionaryRef>(made);
}

extern "C" CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void **keys,
                                              const void **values, CFIndex numValues,
                                              const CFDictionaryKeyCallBacks *keyCallBacks,
                                              const CFDictionaryValueCallBacks *valueCallBacks) {
  // Null arrays are accepted only with a count of zero, which makes an empty dictionary.
  if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  id made = cf::NewDictionary(cf::DictionaryClass(), numValues, keyCallBacks, valueCallBacks);
  if (made == nullptr) return nullptr;
  // Filled before anyone can see it, so the immutable dictionary is written to directly.
  cf::DictionaryTable &table = *const_cast<cf::DictionaryTable *>(
      cf::TableForReading(static_cast<CFDictionaryRef>(made), "CFDictionaryCreate"));
  // Set rather than Add, so the last of several equal keys wins: keys a, b, a with values 1, 2, 3
  // give a count of 2, with a = 3 and b = 2. The key pointer kept for a is the first one.
  for (CFIndex i = 0; i < numValues; ++i) table.Set(keys[i], values[i]);
  return static_cast<CFDictionaryRef>(made);
}

extern "C" CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryGetCount");
  // Nil and an instance without a table both count as empty; the other readers below treat a null
  // table the same way.
  return table != nullptr ? table->Count() : 0;
}

// When the key is absent, *value is left as it was, so the caller must test the result before
// reading it. A null value pointer asks only about presence.
extern "C" Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key,
                                                 const void **value) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryGetValueIfPresent");
  return table != nullptr && table->Find(key, value);
}

// A null result means either an absent key or a stored null pointer; CFDictionaryGetValueIfPresent
// tells the two apart.
extern "C" const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryGetValue");
  const void *value = nullptr;
  return table != nullptr && table->Find(key, &value) ? value : nullptr;
}

extern "C" Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryContainsKey");
  return table != nullptr && table->Find(key, nullptr);
}

// Walks the pairs one by one, since values are not hashed; the cost grows with the dictionary's
// size.
extern "C" Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void *value) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryContainsValue");
  return table != nullptr && table->ContainsValue(value);
}

// An existing key keeps its old value, and neither argument is retained then.
extern "C" void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key,
                                     const void *value) {
  cf::TableForWriting(theDict, "CFDictionaryAddValue").Add(key, value);
}

// Inserts or overwrites. On overwriting, the key already stored stays and the one passed in is not
// retained.
extern "C" void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key,
                                     const void *value) {
  cf::TableForWriting(theDict, "CFDictionarySetValue").Set(key, value);
}

// Does nothing for an absent key, so it cannot make the dictionary grow.
extern "C" void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void *key,
                                         const void *value) {
  cf::TableForWriting(theDict, "CFDictionaryReplaceValue").Replace(key, value);
}

extern "C" void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key) {
  cf::TableForWriting(theDict, "CFDictionaryRemoveValue").Remove(key);
}

// The table itself stays, with its callbacks, so later additions follow the same retain and
// equality rules.
extern "C" void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  cf::TableForWriting(theDict, "CFDictionaryRemoveAllValues").RemoveAll();
}

// The applier runs while the live hash map is being iterated, so it must not add or remove pairs
// of this dictionary: a rehash or an erased node would invalidate the iterator. The order of the
// pairs is unspecified.
extern "C" void CFDictionaryApplyFunction(CFDictionaryRef theDict,
                                          CFDictionaryApplierFunction applier, void *context) {
  const cf::DictionaryTable *table = cf::TableForReading(theDict, "CFDictionaryApplyFunction");
  if (table == nullptr || applier == nullptr) return;
  table->ForEach([&](const void *key, const void *value) { applier(key, value, context); });
}
