// Methods: adding and replacing them on a class, finding them along the superclass chain, and
// the method introspection entries. Each method's encoding is canonicalised once, here, so
// that the signature check of a send is a plain comparison.
#include "internal/encoding.hpp"
#include "internal/runtime_state.hpp"

namespace objc::internal {

Method find_method_locked(Class cls, SEL selector) {
  for (Class c = cls; c != nullptr; c = c->superclass) {
    auto found = c->methods.find(selector);
    if (found != c->methods.end()) return found->second;
  }
  return nullptr;
}

Method install_method_locked(Class cls, SEL selector, IMP imp, const char *types, bool replace) {
  auto existing = cls->methods.find(selector);
  if (existing != cls->methods.end() && !replace) return nullptr;
  auto method = std::make_unique<objc_method>();
  method->name = selector;
  method->imp.store(imp);
  method->types = types != nullptr ? types : "";
  CanonicalEncoding canonical = canonicalise(method->types.c_str());
  method->canonical = std::move(canonical.text);
  method->argument_count = canonical.type_count > 0 ? canonical.type_count - 1 : 0;
  Method installed = method.get();
  cls->method_store.push_back(std::move(method));
  cls->methods[selector] = installed;
  flush_caches_locked(cls);
  return installed;
}

namespace {

Method find_method(Class cls, SEL selector) {
  if (cls == nullptr || selector == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(state().lock);
  return find_method_locked(cls, selector);
}

}  // namespace
}  // namespace objc::internal

using objc::internal::find_method;
using objc::internal::state;

extern "C" BOOL class_addMethod(Class cls, SEL name, IMP imp, const char *types) {
  if (cls == nullptr || name == nullptr || imp == nullptr) return NO;
  std::lock_guard<std::mutex> hold(state().lock);
  return objc::internal::install_method_locked(cls, name, imp, types, false) != nullptr ? YES : NO;
}

// As on the platform: an existing method of cls itself keeps its encoding and gets the new
// implementation; otherwise the method is added with types.
extern "C" IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char *types) {
  if (cls == nullptr || name == nullptr || imp == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(state().lock);
  auto existing = cls->methods.find(name);
  if (existing == cls->methods.end()) {
    objc::internal::install_method_locked(cls, name, imp, types, false);
    return nullptr;
  }
  IMP old = existing->second->imp.exchange(imp);
  objc::internal::flush_caches_locked(cls);
  return old;
}

extern "C" Method class_getInstanceMethod(Class cls, SEL name) { return find_method(cls, name); }

extern "C" Method class_getClassMethod(Class cls, SEL name) {
  return cls != nullptr ? find_method(cls->isa, name) : nullptr;
}

extern "C" BOOL class_respondsToSelector(Class cls, SEL name) {
  return find_method(cls, name) != nullptr ? YES : NO;
}

extern "C" SEL method_getName(Method m) { return m != nullptr ? m->name : nullptr; }

extern "C" IMP method_getImplementation(Method m) { return m != nullptr ? m->imp.load() : nullptr; }

extern "C" const char *method_getTypeEncoding(Method m) {
  return m != nullptr ? m->types.c_str() : nullptr;
}

extern "C" unsigned method_getNumberOfArguments(Method m) {
  return m != nullptr ? m->argument_count : 0;
}

extern "C" void qvx_method_setVariadic(Method m) {
  if (m != nullptr) m->variadic.store(true);
}
