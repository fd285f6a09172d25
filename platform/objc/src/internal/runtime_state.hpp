// The runtime's shared tables and the lock that guards them.
//
// Lock order: the runtime lock guards the class table, every class's methods and cache, the
// live-object table, the live counts and the category records. The selector lock (selectors.cpp)
// is a leaf: it may be taken while the runtime lock is held, never the other way round. No
// method implementation, -dealloc or exception maker ever runs while the runtime lock is held,
// so a method may send any message.
//
// The state is made on first use and never destroyed, so that objects released from other
// libraries' static destructors or thread exits still find the runtime in place.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/class_data.hpp"
#include "internal/live_table.hpp"

#pragma GCC visibility push(hidden)

namespace objc::internal {

struct RuntimeState {
  std::mutex lock;
  // Every live object: instances not yet disposed, and every class and metaclass object.
  LiveTable live;
  std::unordered_map<std::string, Class> registered;  // by name, once objc_registerClassPair ran
  std::unordered_set<std::string> names_taken;        // allocated classes, registered or not
  std::vector<Class> all_classes;                     // classes and metaclasses, in creation order
};

inline RuntimeState &state() {
  static RuntimeState *runtime = new RuntimeState;
  return *runtime;
}

// The following expect the runtime lock to be held.

// True when address is a live instance or class object (never dereferences a non-live one).
inline bool is_live_locked(const void *address) { return state().live.contains(address); }
// True when a live address is a class or metaclass object rather than an instance.
inline bool is_class_object(const objc_object *live_object) { return live_object->isa->meta; }
// The method for selector on cls or the nearest superclass that has one, or nullptr.
Method find_method_locked(Class cls, SEL selector);
// Adds or, with replace, replaces cls's own method for selector (the old one is kept alive).
Method install_method_locked(Class cls, SEL selector, IMP imp, const char *types, bool replace);
// Empties the caches of cls and of every class below it.
void flush_caches_locked(Class cls);
// Installs the categories that were waiting for cls (which has just been registered).
void install_pending_categories_locked(Class cls);

// Selector helpers (selectors.cpp).
bool is_registered_selector(SEL selector);
// The selector's name, or a placeholder for nil or an address no selector has.
const char *printable_selector_name(SEL selector);

}  // namespace objc::internal

#pragma GCC visibility pop
