// A new Cocoa object from alloc and an init message, owned by the caller.
#pragma once

#include "objc/retained.hpp"
#include "objc/send.hpp"

// The owned answer of the init message, or nil. Should the init message raise, the allocated
// object is released on the way out; once init answers, its answer is the one reference.
template <objc::selector_name Init, class... Args>
objc::Retained<> AllocInit(Class cls, Args... args) {
  auto allocated = objc::Retained<>::adopt(objc::send<id>(cls, objc::sel<"alloc">()));
  id made = objc::send<id>(allocated.get(), objc::sel<Init>(), args...);
  allocated.leak();  // init took the allocation over
  return objc::Retained<>::adopt(made);
}
