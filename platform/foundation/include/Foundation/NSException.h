/* NSException: Cocoa's exception object (a name, a reason and an optional userInfo
 * dictionary), raised by throwing it as the runtime throws objects. Catch it as an
 * objc::Exception whose object() is objc::is_kind_of NSException.
 *
 *   +exceptionWithName:reason:userInfo:  "@20@0:4@8@12@16"  autoreleased
 *   -initWithName:reason:userInfo:       "@20@0:4@8@12@16"
 *   -name -reason -userInfo              "@8@0:4"
 *   -raise                               "v8@0:4"           throws the receiver
 *   +raise:format:                       "v16@0:4@8@12"     variadic; reason as stringWithFormat:
 *   -description                         the reason
 *
 * Foundation makes the runtime's own errors (a message to something that is not a live object,
 * an unrecognized selector) NSExceptions named NSInvalidArgumentException, and its own errors
 * too: NSRangeException for an index out of bounds, NSInvalidArgumentException for a nil where
 * an object is required.
 *
 * Fault site: "ns.alloc" (exception objects are made as every Foundation object is). When an
 * exception object cannot be made, the runtime's errors arrive as std::invalid_argument. */
#ifndef QVX_FOUNDATION_NSEXCEPTION_H
#define QVX_FOUNDATION_NSEXCEPTION_H

#include "Foundation/NSObjCRuntime.h"

#ifdef __cplusplus
extern "C" {
#endif

extern NSString *const NSGenericException;
extern NSString *const NSRangeException;
extern NSString *const NSInvalidArgumentException;
extern NSString *const NSInternalInconsistencyException;
extern NSString *const NSMallocException;

/* Called with an NSException that nothing caught, before the process ends. */
typedef void NSUncaughtExceptionHandler(NSException *exception);
NSUncaughtExceptionHandler *NSGetUncaughtExceptionHandler(void);
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler *handler);

#ifdef __cplusplus
}
#endif
#endif
