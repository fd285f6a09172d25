// Reference counting as the root class does it. The root class's -retain, -release and
// -retainCount call these; everyone else sends the messages (objc_retain and friends do), so
// that a class overriding them is honoured.
#pragma once

#include "objc/runtime.h"

#pragma GCC visibility push(hidden)

namespace objc::internal {

void retain_instance(id object);
// Drops one reference; at zero sends -dealloc. Releasing an object already being deallocated
// does nothing.
void release_instance(id object);
unsigned retain_count_of(id object);
// Puts object in the calling thread's innermost autorelease pool (autorelease_pool.cpp).
void add_to_autorelease_pool(id object);

}  // namespace objc::internal

#pragma GCC visibility pop
