// What the runtime knows about live objects, for tests and for the host's leak checks.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "objc/runtime.h"

namespace objc {

// True when address is a live object: an instance not yet deallocated, or a class object.
bool is_live(const void *address);
// Live instances of exactly cls (subclasses not included).
std::size_t live_count(Class cls);
// All live instances, classes excluded.
std::size_t live_total();
// Live instances by class name, classes with none left out.
std::map<std::string, std::size_t> live_by_class();
// Depth of the calling thread's autorelease pool stack.
std::size_t pool_depth();

}  // namespace objc
