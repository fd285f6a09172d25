/* Foundation's basic types on the 32-bit platform: NSInteger and NSUInteger are int and
 * unsigned int (encodings "i" and "I"), NSNotFound is the largest NSInteger, and the class
 * names stand for plain objects, so an NSString * is an id and passes through typed sends as
 * one. A CF reference and the matching NS pointer are the same object (CFStringRef and
 * NSString *); convert between them with a cast. */
#ifndef QVX_FOUNDATION_NSOBJCRUNTIME_H
#define QVX_FOUNDATION_NSOBJCRUNTIME_H

#include <limits.h>

#include "objc/runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int NSInteger;
typedef unsigned int NSUInteger;

#define NSIntegerMax INT_MAX
#define NSUIntegerMax UINT_MAX
enum { NSNotFound = NSIntegerMax };

typedef struct objc_object NSObject;
typedef struct objc_object NSString;
typedef struct objc_object NSMutableString;
typedef struct objc_object NSNumber;
typedef struct objc_object NSData;
typedef struct objc_object NSArray;
typedef struct objc_object NSMutableArray;
typedef struct objc_object NSDictionary;
typedef struct objc_object NSMutableDictionary;
typedef struct objc_object NSEnumerator;
typedef struct objc_object NSException;
typedef struct objc_object NSAutoreleasePool;
typedef struct objc_object NSURL;

#ifdef __cplusplus
}
#endif
#endif
