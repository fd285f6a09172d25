// NSObject, the root class that the runtime defines: allocation, reference counting,
// introspection, equality and copying, for instances and (as class methods) for class objects.
// Class objects are not reference counted, so their +retain, +release and +autorelease do
// nothing. The class is made when the library is loaded, before any bundle can ask for it.
#include <climits>
#include <cstdint>

#include "internal/objects.hpp"
#include "objc/send.hpp"

namespace {

// A class is itself an object here: when a class method runs, self is the Class, so this cast
// changes the static type and nothing else.
Class as_class(id object) { return reinterpret_cast<Class>(object); }

// The walk starts at cls itself, so a class counts as inheriting from itself. A null cls or a null
// ancestor gives false, because the loop stops before it would compare a null pointer.
bool inherits_from(Class cls, Class ancestor) {
  for (Class c = cls; c != nullptr; c = class_getSuperclass(c)) {
    if (c == ancestor) return true;
  }
  return false;
}

namespace class_methods {

id alloc(id self, SEL) { return class_createInstance(as_class(self), 0); }
// Both steps are messages sent to the receiver, not direct calls, so a subclass that overrides
// +alloc or -init is honoured. The answer is what -init returns, which need not be the object
// +alloc made.
id make_new(id self, SEL) {
  id object = objc::send<id>(self, objc::sel<"alloc">());
  return objc::send<id>(object, objc::sel<"init">());
}
Class get_class(id self, SEL) { return as_class(self); }
Class get_superclass(id self, SEL) { return class_getSuperclass(as_class(self)); }
id keep(id self, SEL) { return self; }  // +retain and +autorelease
void release(id, SEL) {}
// The largest unsigned value stands for "not counted", in keeping with retain and release that
// change nothing.
unsigned retain_count(id, SEL) { return UINT_MAX; }
// Searches the receiver's own method lists, that is, what its instances answer to. The
// +respondsToSelector: below searches self->isa, the metaclass, and so asks about class methods.
BOOL instances_respond(id self, SEL, SEL selector) {
  return class_respondsToSelector(as_class(self), selector);
}
BOOL responds(id self, SEL, SEL selector) { return class_respondsToSelector(self->isa, selector); }
BOOL is_subclass(id self, SEL, Class other) {
  return inherits_from(as_class(self), other) ? YES : NO;
}

}  // namespace class_methods

namespace instance_methods {

id init(id self, SEL) { return self; }
id retain(id self, SEL) {
  objc::internal::retain_instance(self);
  return self;
}
void release(id self, SEL) { objc::internal::release_instance(self); }
id autorelease(id self, SEL) {
  objc::internal::add_to_autorelease_pool(self);
  return self;
}
unsigned retain_count(id self, SEL) { return objc::internal::retain_count_of(self); }
// Ends the object's life: self is a dangling pointer afterwards, so an override must do its own
// clean-up before it calls this one.
void dealloc(id self, SEL) { object_dispose(self); }
Class get_class(id self, SEL) { return self->isa; }
Class get_superclass(id self, SEL) { return class_getSuperclass(self->isa); }
id get_self(id self, SEL) { return self; }
BOOL is_kind(id self, SEL, Class cls) { return inherits_from(self->isa, cls) ? YES : NO; }
// Exact match on the class, where isKindOfClass: also accepts an instance of a subclass.
BOOL is_member(id self, SEL, Class cls) { return self->isa == cls ? YES : NO; }
BOOL responds(id self, SEL, SEL selector) { return class_respondsToSelector(self->isa, selector); }
BOOL is_equal(id self, SEL, id other) { return self == other ? YES : NO; }
// Derived from the address to agree with isEqual:, which compares identity; a subclass that
// redefines one must redefine the other. Where pointers are wider than unsigned, the upper bits
// are dropped, so distinct objects may share a hash.
unsigned hash(id self, SEL) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)); }
// -copy and -mutableCopy hand over to the NSCopying methods; a class without them raises
// "unrecognized selector" for copyWithZone: (or mutableCopyWithZone:), as on the platform.
id copy(id self, SEL) {
  // The zone is a typed null pointer, so that the argument is deduced as void * and not as
  // nullptr_t.
  return objc::send<id>(self, objc::sel<"copyWithZone:">(), static_cast<void *>(nullptr));
}
id mutable_copy(id self, SEL) {
  return objc::send<id>(self, objc::sel<"mutableCopyWithZone:">(), static_cast<void *>(nullptr));
}

}  // namespace instance_methods

struct MethodRow {
  const char *selector;
  IMP imp;
  // Type encoding: the return type, the size of the arguments, then each argument with its offset,
  // for 4-byte pointers. "c12@0:4#8" returns a BOOL and takes 12 bytes: self at 0, the selector at
  // 4, a Class at 8.
  const char *types;
};

template <class F>
IMP imp(F *function) {
  return reinterpret_cast<IMP>(function);
}

namespace cm = class_methods;
namespace im = instance_methods;

const MethodRow kClassMethods[] = {
    {"alloc", imp(cm::alloc), "@8@0:4"},
    {"new", imp(cm::make_new), "@8@0:4"},
    {"class", imp(cm::get_class), "#8@0:4"},
    {"superclass", imp(cm::get_superclass), "#8@0:4"},
    {"retain", imp(cm::keep), "@8@0:4"},
    {"release", imp(cm::release), "Vv8@0:4"},
    {"autorelease", imp(cm::keep), "@8@0:4"},
    {"retainCount", imp(cm::retain_count), "I8@0:4"},
    {"instancesRespondToSelector:", imp(cm::instances_respond), "c12@0:4:8"},
    {"respondsToSelector:", imp(cm::responds), "c12@0:4:8"},
    {"isSubclassOfClass:", imp(cm::is_subclass), "c12@0:4#8"},
};

const MethodRow kInstanceMethods[] = {
    {"init", imp(im::init), "@8@0:4"},
    {"retain", imp(im::retain), "@8@0:4"},
    {"release", imp(im::release), "Vv8@0:4"},
    {"autorelease", imp(im::autorelease), "@8@0:4"},
    {"retainCount", imp(im::retain_count), "I8@0:4"},
    {"dealloc", imp(im::dealloc), "v8@0:4"},
    {"class", imp(im::get_class), "#8@0:4"},
    {"superclass", imp(im::get_superclass), "#8@0:4"},
    {"self", imp(im::get_self), "@8@0:4"},
    {"isKindOfClass:", imp(im::is_kind), "c12@0:4#8"},
    {"isMemberOfClass:", imp(im::is_member), "c12@0:4#8"},
    {"respondsToSelector:", imp(im::responds), "c12@0:4:8"},
    {"isEqual:", imp(im::is_equal), "c12@0:4@8"},
    {"hash", imp(im::hash), "I8@0:4"},
    {"copy", imp(im::copy), "@8@0:4"},
    {"mutableCopy", imp(im::mutable_copy), "@8@0:4"},
};

template <std::size_t N>
void add_methods(Class cls, const MethodRow (&rows)[N]) {
  for (const MethodRow &row : rows) {
    class_addMethod(cls, sel_registerName(row.selector), row.imp, row.types);
  }
}

// Must stay below both method tables: objects of one file are initialised in order of definition,
// and the constructor reads the tables.
struct RootClass {
  RootClass() {
    Class root = objc_allocateClassPair(nullptr, "NSObject", 0);
    add_methods(root, kInstanceMethods);
    // The class of a class object is its metaclass, and methods installed there are the ones the
    // class itself answers to.
    add_methods(object_getClass(reinterpret_cast<id>(root)), kClassMethods);
    // Registered last, so the class already has its methods when it can be found by name.
    objc_registerClassPair(root);
  }
} const root_class;

}  // namespace
