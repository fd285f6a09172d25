// The operations every CF object answers, as messages to it, and the CF-type callbacks that
// dictionaries of CF objects use.
#include <climits>
#include <cstdio>

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "objc/send.hpp"

namespace {

id AsObject(CFTypeRef cf) { return static_cast<id>(const_cast<void *>(cf)); }

// The result matters: the table stores what retain returns as its key or value, so this hands back
// CFRetain's result.
const void *RetainCallBack(CFAllocatorRef, const void *value) { return CFRetain(value); }
void ReleaseCallBack(CFAllocatorRef, const void *value) { CFRelease(value); }

}  // namespace

extern "C" const CFAllocatorRef kCFAllocatorDefault = nullptr;

extern "C" CFTypeRef CFRetain(CFTypeRef cf) { return objc_retain(AsObject(cf)); }

extern "C" void CFRelease(CFTypeRef cf) { objc_release(AsObject(cf)); }

extern "C" CFIndex CFGetRetainCount(CFTypeRef cf) {
  unsigned count = objc_retainCount(AsObject(cf));
  // Clamped because a large unsigned count may not fit a signed CFIndex: with a 32-bit long,
  // 4294967295 would turn into -1 and instead gives 2147483647.
  return count > LONG_MAX ? LONG_MAX : static_cast<CFIndex>(count);
}

// Identity is tested first, so two nils are equal and an object equals itself without a message; a
// single nil is unequal.
extern "C" Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  if (cf1 == cf2) return true;
  if (cf1 == nullptr || cf2 == nullptr) return false;
  return objc::send<BOOL>(AsObject(cf1), objc::sel<"isEqual:">(), AsObject(cf2)) != NO;
}

extern "C" CFHashCode CFHash(CFTypeRef cf) {
  return objc::send<unsigned>(AsObject(cf), objc::sel<"hash">());
}

// The caller owns the result: the string from -description is retained here, and AppendDescription
// in the dictionary's own description releases it again.
extern "C" CFStringRef CFCopyDescription(CFTypeRef cf) {
  id text = objc::send<id>(AsObject(cf), objc::sel<"description">());
  return static_cast<CFStringRef>(objc_retain(text));
}

extern "C" const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, RetainCallBack, ReleaseCallBack, CFCopyDescription, CFEqual, CFHash,
};

extern "C" const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, RetainCallBack, ReleaseCallBack, CFCopyDescription, CFEqual,
};
