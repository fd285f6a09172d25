/* CFDictionary: a hash table from keys to values, both plain pointers whose lifetime,
 * equality and hash are given by caller-chosen callbacks. The callbacks are called as the
 * table works: retain when a key or value goes in (the pointer it answers is what is stored),
 * release when one goes out (removal, replacement, deallocation), equal and hash to find keys,
 * value equal for CFDictionaryContainsValue, copyDescription for the description. A nil
 * callback structure, or a nil callback in it, means pointer identity: no reference taken, the
 * address compared and hashed. kCFTypeDictionaryKeyCallBacks and
 * kCFTypeDictionaryValueCallBacks hold CF objects with CFRetain, CFRelease, CFEqual, CFHash and
 * CFCopyDescription.
 *
 * A CFDictionaryRef is an NSDictionary * (mutable ones NSMutableDictionary *). Changing an
 * immutable dictionary raises NSInternalInconsistencyException; passing something that is not
 * a dictionary raises NSInvalidArgumentException. Not thread-safe while it changes.
 *
 * Fault sites: "cf.dictionary.create" (every dictionary creation answers nil) and "cf.alloc". */
#ifndef QVX_CF_DICTIONARY_H
#define QVX_CF_DICTIONARY_H

#include "CoreFoundation/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct qvx_CFDictionary *CFDictionaryRef;
typedef struct qvx_CFDictionary *CFMutableDictionaryRef;

typedef const void *(*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void *value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void *value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void *value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void *value1, const void *value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void *value);

typedef struct {
  CFIndex version; /* 0 */
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
  CFIndex version; /* 0 */
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

/* A new empty mutable dictionary; capacity is a hint (0: none). The callback structures are
 * copied. */
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks *keyCallBacks,
                                                 const CFDictionaryValueCallBacks *valueCallBacks);
/* A new immutable dictionary of numValues pairs; a repeated key keeps its last value. */
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void **keys, const void **values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks *keyCallBacks,
                                   const CFDictionaryValueCallBacks *valueCallBacks);

/* Number of pairs; 0 for nil. */
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
/* The value for key, or nil when absent (or when nil is the stored value). */
const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key);
/* True when key is present; its value into *value unless value is nil. */
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key, const void **value);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key);
/* True when some value equals value by the value equal callback. */
Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void *value);

/* Adds the pair only when key is absent: a present key keeps its value, and nothing is
 * retained. */
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
/* Adds the pair, or gives a present key the new value (the old value is released; the stored
 * key stays). */
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
/* Gives a present key the new value; does nothing when key is absent. */
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
/* Removes key and its value (both released); an absent key is no error. */
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);

/* Calls applier(key, value, context) for every pair, in no particular order. The dictionary
 * must not change meanwhile. */
typedef void (*CFDictionaryApplierFunction)(const void *key, const void *value, void *context);
void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void *context);

#ifdef __cplusplus
}
#endif
#endif
