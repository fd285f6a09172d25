#include "CoreFoundation/ClassDefinition.hpp"

#include <cstdio>
#include <cstdlib>

namespace cf {
namespace {

[[noreturn]] void Refused(const char *what, const char *class_name, const char *selector) {
  std::fprintf(stderr, "corefoundation: cannot %s %s%s%s\n", what, class_name,
               selector != nullptr ? " " : "", selector != nullptr ? selector : "");
  std::abort();
}

// target is the class for instance methods, its metaclass for class methods (which is where
// class methods live, so the added method is found the same way for both).
void AddRows(Class target, const char *class_name, std::initializer_list<MethodRow> rows) {
  for (const MethodRow &row : rows) {
    SEL selector = sel_registerName(row.selector);
    if (!class_addMethod(target, selector, row.imp, row.types)) {
      Refused("add the method to", class_name, row.selector);
    }
    if (row.variadic) qvx_method_setVariadic(class_getInstanceMethod(target, selector));
  }
}

Class MetaclassOf(Class cls) { return object_getClass(reinterpret_cast<id>(cls)); }

}  // namespace

Class DefineClass(const ClassDefinition &definition) {
  Class cls =
      objc_allocateClassPair(definition.superclass, definition.name, definition.extra_bytes);
  if (cls == nullptr) Refused("define the class", definition.name, nullptr);
  AddRows(cls, definition.name, definition.instance_methods);
  AddRows(MetaclassOf(cls), definition.name, definition.class_methods);
  objc_registerClassPair(cls);
  return cls;
}

void AddInstanceMethods(Class cls, std::initializer_list<MethodRow> rows) {
  AddRows(cls, class_getName(cls), rows);
}

void AddClassMethods(Class cls, std::initializer_list<MethodRow> rows) {
  AddRows(MetaclassOf(cls), class_getName(cls), rows);
}

}  // namespace cf
