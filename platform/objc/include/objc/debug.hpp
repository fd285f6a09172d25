// What the runtime knows about live objects, for tests and for the host's leak checks.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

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
// Objects autoreleased (on any thread) while no pool was in place, and so leaked.
std::size_t leaked_without_pool();

// A category handed to __objc_exec_class, with its methods in record order; installed once
// its class is registered.
struct LoadedCategory {
  std::string name, class_name;
  struct Entry {
    std::string selector, types;
    bool class_method;
  };
  std::vector<Entry> methods;
  bool installed;
};
// Every category loaded so far, in load order.
std::vector<LoadedCategory> loaded_categories();

}  // namespace objc
