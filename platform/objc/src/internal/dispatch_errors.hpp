// The errors a send can end in, shared by the dispatcher, the forwarding implementation and
// the root class.
#pragma once

#include "objc/runtime.h"

#pragma GCC visibility push(hidden)

namespace objc::internal {

// Raises NSInvalidArgumentException: receiver (live or not) does not answer selector.
[[noreturn]] void raise_unrecognized(id receiver, SEL selector);
// Raises NSInvalidArgumentException: address is not a live object.
[[noreturn]] void raise_not_live(const void *address, SEL selector);

}  // namespace objc::internal

#pragma GCC visibility pop
