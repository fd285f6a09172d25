// Cocoa methods replaced for the length of a scope, so that a test can record what reaches
// Cocoa, or see what a piece of work leaves behind when a message raises midway.
#pragma once

#include "objc/exception.hpp"
#include "objc/runtime.h"

namespace qvxtest {

// While alive, the method `selector` of `cls` (an instance method, or with class_method the
// method of the class object) runs `imp`, which takes the method's own arguments. The
// method's own implementation is back when the scope ends.
class ReplacedMethod {
 public:
  ReplacedMethod(Class cls, SEL selector, IMP imp, bool class_method = false)
      : owner_(class_method ? object_getClass(reinterpret_cast<id>(cls)) : cls),
        selector_(selector) {
    Method method = class_getInstanceMethod(owner_, selector);
    original_ = method_getImplementation(method);
    types_ = method_getTypeEncoding(method);
    class_replaceMethod(owner_, selector, imp, types_);
  }
  ~ReplacedMethod() { class_replaceMethod(owner_, selector_, original_, types_); }
  ReplacedMethod(const ReplacedMethod &) = delete;
  ReplacedMethod &operator=(const ReplacedMethod &) = delete;
  // The method's own implementation, for a replacement that passes a call on.
  IMP original() const { return original_; }

 private:
  Class owner_;
  SEL selector_;
  IMP original_;
  const char *types_;
};

// A method that raises an NSGenericException, its reason the selector's name, before doing
// anything. It never returns, so one function stands for every signature.
[[noreturn]] inline void RaiseForSelector(id, SEL selector) {
  objc::raise("NSGenericException", sel_getName(selector));
}

class RaisingMethod : public ReplacedMethod {
 public:
  RaisingMethod(Class cls, SEL selector, bool class_method = false)
      : ReplacedMethod(cls, selector, reinterpret_cast<IMP>(&RaiseForSelector), class_method) {}
};

}  // namespace qvxtest
