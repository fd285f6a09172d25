/* Core Foundation's base: the 32-bit scalar types, CFRange, allocators, and the operations
 * every CF object answers. CF objects are Objective-C objects of the runtime (a CFStringRef is
 * an NSString *), so CFRetain and CFRelease are the messages retain and release, CFEqual is
 * isEqual: and CFHash is hash; any object of the runtime may be passed where a CFTypeRef is
 * taken.
 *
 * Only the default allocator exists: kCFAllocatorDefault is nil, and every allocator argument
 * is accepted and means it. Unlike the platform, a nil CF object is harmless where this system
 * can answer something sensible (CFRelease(nil) does nothing, CFGetRetainCount(nil) is 0).
 *
 * Fault site: "cf.alloc" (every creation of a CF object, constant strings excepted, answers
 * nil; Foundation's value objects ask it as well, being CF objects too). */
#ifndef QVX_CF_BASE_H
#define QVX_CF_BASE_H

#include "MacTypes.h"
#include "objc/runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef signed long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef unsigned long CFTypeID;

typedef const void *CFTypeRef;

#ifdef __cplusplus
/* The opaque CF types are Objective-C objects, so that a CF reference passes through typed
 * sends as an object argument. */
struct qvx_CFString : objc_object {};
struct qvx_CFDictionary : objc_object {};
struct qvx_CFAllocator : objc_object {};
#else
struct qvx_CFString;
struct qvx_CFDictionary;
struct qvx_CFAllocator;
#endif

typedef const struct qvx_CFString *CFStringRef;
typedef struct qvx_CFString *CFMutableStringRef;
typedef const struct qvx_CFAllocator *CFAllocatorRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

#ifdef __cplusplus
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }
#else
static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  CFRange range = {location, length};
  return range;
}
#endif

static const CFIndex kCFNotFound = -1;

/* nil: the one allocator. */
extern const CFAllocatorRef kCFAllocatorDefault;

/* retain; answers cf. Nil is answered as nil. */
CFTypeRef CFRetain(CFTypeRef cf);
/* release; the object is deallocated when its last reference goes. Nil does nothing. */
void CFRelease(CFTypeRef cf);
/* The object's reference count (a very large number for constant strings); 0 for nil. */
CFIndex CFGetRetainCount(CFTypeRef cf);
/* True for the same object, else isEqual:. Nil equals only nil. */
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
/* hash; equal objects answer equal hashes. 0 for nil. */
CFHashCode CFHash(CFTypeRef cf);
/* A new string describing the object (description, retained); nil for nil. */
CFStringRef CFCopyDescription(CFTypeRef cf);

#ifdef __cplusplus
}
#endif
#endif
