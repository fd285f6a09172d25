// The class table: class pairs (a class and its metaclass), registration by name, and the
// class-level introspection entries. Classes are never disposed.
#include <cstdio>

#include "internal/runtime_state.hpp"

namespace objc::internal {

// Empties the method cache of cls and of every class whose superclass chain reaches it, because a
// subclass may have cached an implementation it inherits from cls. Metaclasses are in all_classes
// too, so passing one covers class methods. The caller holds the runtime lock.
void flush_caches_locked(Class cls) {
  for (Class candidate : state().all_classes) {
    for (Class c = candidate; c != nullptr; c = c->superclass) {
      if (c == cls) {
        candidate->cache.clear();
        break;
      }
    }
  }
}

namespace {

// The caller holds the runtime lock. Entering the class in the live set makes it count as a live
// object that can receive messages.
Class new_class_object(const char *name, Class isa, Class superclass, bool meta) {
  Class cls = new objc_class;
  cls->isa = isa;
  cls->superclass = superclass;
  cls->name = name;
  cls->meta = meta;
  RuntimeState &rt = state();
  rt.all_classes.push_back(cls);
  rt.live.insert(cls);
  return cls;
}

// A class that is allocated but not yet registered is not found here.
Class registered_class(const char *name) {
  if (name == nullptr) return nullptr;
  RuntimeState &rt = state();
  std::lock_guard<std::mutex> hold(rt.lock);
  auto found = rt.registered.find(name);
  return found != rt.registered.end() ? found->second : nullptr;
}

}  // namespace
}  // namespace objc::internal

using objc::internal::state;

extern "C" Class objc_allocateClassPair(Class superclass, const char *name, size_t extra_bytes) {
  if (name == nullptr) return nullptr;
  auto &rt = state();
  std::lock_guard<std::mutex> hold(rt.lock);
  // The name is reserved at allocation, so a second pair with it gets nullptr even before the
  // first is registered.
  if (!rt.names_taken.insert(name).second) return nullptr;
  // A root class's metaclass is its own isa; every other metaclass's isa is the root's.
  Class meta = objc::internal::new_class_object(name, nullptr, nullptr, true);
  if (superclass == nullptr) {
    meta->isa = meta;
  } else {
    // With root A, B under A and C under B, C's metaclass gets A's metaclass as isa and B's
    // metaclass as superclass.
    meta->isa = superclass->isa->isa;
    meta->superclass = superclass->isa;
  }
  Class cls = objc::internal::new_class_object(name, meta, superclass, false);
  // A root starts with room for isa: with 4-byte pointers and 4 extra bytes it is 8, and a
  // subclass adding 8 is 16.
  cls->instance_size =
      (superclass != nullptr ? superclass->instance_size : sizeof(Class)) + extra_bytes;
  return cls;
}

extern "C" void objc_registerClassPair(Class cls) {
  if (cls == nullptr) return;
  auto &rt = state();
  std::lock_guard<std::mutex> hold(rt.lock);
  if (cls->meta || cls->registered) {
    std::fprintf(stderr, "objc: class %s is already registered or is a metaclass\n",
                 cls->name.c_str());
    return;
  }
  cls->registered = true;
  cls->isa->registered = true;
  rt.registered.emplace(cls->name, cls);
  // Runs under the same lock as the table insert, so no lookup by name finds the class before its
  // waiting categories are installed.
  objc::internal::install_pending_categories_locked(cls);
}

extern "C" Class objc_getClass(const char *name) { return objc::internal::registered_class(name); }

extern "C" Class objc_lookUpClass(const char *name) {
  return objc::internal::registered_class(name);
}

extern "C" Class objc_getMetaClass(const char *name) {
  Class cls = objc::internal::registered_class(name);
  return cls != nullptr ? cls->isa : nullptr;
}

// A metaclass answers the same name as its class.
extern "C" const char *class_getName(Class cls) {
  return cls != nullptr ? cls->name.c_str() : "nil";
}

extern "C" Class class_getSuperclass(Class cls) {
  return cls != nullptr ? cls->superclass : nullptr;
}

extern "C" BOOL class_isMetaClass(Class cls) { return cls != nullptr && cls->meta ? YES : NO; }

extern "C" size_t class_getInstanceSize(Class cls) {
  return cls != nullptr ? cls->instance_size : 0;
}
