/* NSAutoreleasePool: a pool object over the runtime's per-thread pool stack. -init pushes a
 * pool; -release (or -drain) pops it, which drains it and every pool pushed above it on the
 * thread, and deallocates those pool objects too. A pool is owned by its thread and is never
 * retained or autoreleased: -retain and -autorelease raise NSInvalidArgumentException, as
 * Cocoa's do.
 *
 *   +alloc -init  "@8@0:4"    -release  "Vv8@0:4"    -drain  "v8@0:4"
 *
 * The pool object itself comes from +alloc (fault site "objc.alloc"). */
#ifndef QVX_FOUNDATION_NSAUTORELEASEPOOL_H
#define QVX_FOUNDATION_NSAUTORELEASEPOOL_H

#include "Foundation/NSObjCRuntime.h"

#endif
