// The runtime's own view of classes, metaclasses and methods. Public headers keep these
// structures opaque; only the runtime's sources look inside.
//
// A class object is an objc_object whose isa is its metaclass, so that class methods are found
// exactly like instance methods: on the receiver's isa and its superclasses. Every metaclass's
// isa is the root metaclass. The root metaclass's superclass is nil (unlike Apple's runtime,
// class objects do not answer the root class's instance methods; NSObject gives them the class
// methods they need instead).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/dispatch_cache.hpp"
#include "objc/runtime.h"

struct objc_method {
  SEL name = nullptr;
  std::atomic<IMP> imp{nullptr};  // class_replaceMethod swaps it in place
  std::string types;              // exactly as added, offsets and qualifiers included
  std::string canonical;          // what a call's signature is compared with
  unsigned argument_count = 0;    // self and _cmd included
  std::atomic<bool> variadic{false};
};

struct objc_class : objc_object {
  Class superclass = nullptr;
  std::string name;
  std::size_t instance_size = 0;
  bool meta = false;
  bool registered = false;
  // Methods defined on this class itself, by selector. A replaced method stays in
  // method_store so that pointers handed out (Method, type encodings) never dangle.
  std::unordered_map<SEL, Method> methods;
  std::vector<std::unique_ptr<objc_method>> method_store;
  objc::internal::DispatchCache cache;  // own and inherited methods, filled on first send
  std::size_t live_instances = 0;       // instances of exactly this class not yet disposed
};
