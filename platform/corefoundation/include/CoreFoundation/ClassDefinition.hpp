// Defining the platform's Objective-C classes from C++, as Core Foundation, Foundation and
// AppKit do from their load-time constructors: a class whose instance variables are one plain
// structure placed after its superclass's, and tables of methods with their type encodings.
//
// Instance memory comes zeroed from the runtime and no constructor runs on it, so the
// structure must be trivial (pointers, numbers, plain structures); -dealloc frees what it
// points to. A definition that the runtime refuses (a taken class name, a method added twice)
// is a programming error: the process ends with a message naming it. A -dealloc ends with
// objc::send_super<void>(self, its_class, objc::sel<"dealloc">()).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "objc/runtime.h"

namespace cf {

struct MethodRow {
  const char *selector;
  IMP imp;
  const char *types;  // full encoding with 32-bit offsets; class methods encode self as "@"
  bool variadic = false;
};

template <class F>
IMP Imp(F *function) {
  return reinterpret_cast<IMP>(function);
}

// Where a class keeps its structure T of instance variables.
template <class T>
class IvarSlot {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // The bytes to ask objc_allocateClassPair for beyond superclass's instance, T aligned.
  std::size_t Reserve(Class superclass) {
    std::size_t base = class_getInstanceSize(superclass);
    offset_ = (base + alignof(T) - 1) / alignof(T) * alignof(T);
    return offset_ - base + sizeof(T);
  }
  T &Of(const void *object) const {
    return *reinterpret_cast<T *>(static_cast<char *>(const_cast<void *>(object)) + offset_);
  }

 private:
  std::size_t offset_ = 0;
};

struct ClassDefinition {
  const char *name;
  Class superclass;
  std::size_t extra_bytes;  // IvarSlot::Reserve, or 0
  std::initializer_list<MethodRow> instance_methods;
  std::initializer_list<MethodRow> class_methods;
};

// Allocates, fills and registers the class.
Class DefineClass(const ClassDefinition &definition);
// Adds methods to an existing class (a category's worth); a method the class itself already
// has is a programming error, one it inherits is overridden.
void AddInstanceMethods(Class cls, std::initializer_list<MethodRow> rows);
void AddClassMethods(Class cls, std::initializer_list<MethodRow> rows);

// The class object as the receiver that its class methods see.
inline id AsReceiver(Class cls) { return reinterpret_cast<id>(cls); }
inline Class AsClass(id receiver) { return reinterpret_cast<Class>(receiver); }

}  // namespace cf
