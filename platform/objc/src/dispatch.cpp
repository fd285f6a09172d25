// Message dispatch: from a receiver and a selector to the implementation to call, through the
// receiver class's cache, checking the call's signature against the method's encoding.
//
// The receiver is checked against the live table before anything is read through it, so that a
// host integer that is not an object (0x1, a freed object, an address inside an object) raises
// NSInvalidArgumentException instead of crashing. A send takes the runtime lock once; errors
// are reported after it is released, because raising runs Foundation's exception maker.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/dispatch_errors.hpp"
#include "internal/runtime_state.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace objc::internal {
namespace {

enum class Outcome { kFound, kNotLive, kUnrecognized, kMismatch };

struct Resolution {
  Outcome outcome = Outcome::kNotLive;
  IMP imp = nullptr;
  Method method = nullptr;  // for a mismatch
};

bool signature_matches(Method method, const char *call) {
  if (call == nullptr) return false;
  const std::string &mine = method->canonical;
  // A variadic method's encoding lists only its fixed arguments.
  if (method->variadic.load(std::memory_order_relaxed)) {
    return std::strncmp(call, mine.c_str(), mine.size()) == 0;
  }
  return mine == call;
}

Resolution check_signature(CacheEntry &entry, const char *call) {
  if (entry.matched_signature != call) {
    if (!signature_matches(entry.method, call)) return {Outcome::kMismatch, nullptr, entry.method};
    entry.matched_signature = call;
  }
  return {Outcome::kFound, entry.method->imp.load(std::memory_order_relaxed)};
}

Resolution resolve_locked(id receiver, SEL selector, const char *call) {
  if (!is_live_locked(receiver)) return {Outcome::kNotLive};
  Class cls = receiver->isa;
  CacheEntry *entry = cls->cache.find(selector);
  if (entry == nullptr) {
    Method method = find_method_locked(cls, selector);
    if (method == nullptr) return {Outcome::kUnrecognized};
    entry = cls->cache.insert(selector, method);
  }
  return check_signature(*entry, call);
}

// A super send starts above the sending method's class; for a class receiver that is the
// class's metaclass, whichever of the two the caller named.
Resolution resolve_super_locked(id receiver, Class defining, SEL selector, const char *call) {
  if (!is_live_locked(receiver)) return {Outcome::kNotLive};
  if (defining == nullptr) return {Outcome::kUnrecognized};
  if (is_class_object(receiver) && !defining->meta) defining = defining->isa;
  Method method = find_method_locked(defining->superclass, selector);
  if (method == nullptr) return {Outcome::kUnrecognized};
  CacheEntry entry{selector, method, nullptr};
  return check_signature(entry, call);
}

[[noreturn]] void abort_on_mismatch(id receiver, SEL selector, Method method, const char *call) {
  char kind = is_class_object(receiver) ? '+' : '-';
  std::fprintf(stderr,
               "objc: %c[%s %s]: the call's types \"%s\" do not match the method's encoding "
               "\"%s\" (\"%s\" without offsets and qualifiers)\n",
               kind, receiver->isa->name.c_str(), printable_selector_name(selector),
               call != nullptr ? call : "(none)", method->types.c_str(), method->canonical.c_str());
  std::abort();
}

IMP finish(const Resolution &r, id receiver, SEL selector, const char *call) {
  switch (r.outcome) {
    case Outcome::kFound:
      return r.imp;
    case Outcome::kNotLive:
      raise_not_live(receiver, selector);
    case Outcome::kUnrecognized:
      raise_unrecognized(receiver, selector);
    case Outcome::kMismatch:
      abort_on_mismatch(receiver, selector, r.method, call);
  }
  std::abort();
}

std::string format_error(const char *format, const char *a, const char *b, const void *p) {
  int size = std::snprintf(nullptr, 0, format, a, b, p);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a, b, p);
  return text;
}

// What the platform's forwarding ends in for a selector nobody answers.
id forward_unrecognized(id self, SEL selector, ...) { raise_unrecognized(self, selector); }

}  // namespace

void raise_not_live(const void *address, SEL selector) {
  std::string reason = format_error("-[%s %s]: message sent to %p, which is not a live object", "?",
                                    printable_selector_name(selector), address);
  objc::raise("NSInvalidArgumentException", reason.c_str());
}

void raise_unrecognized(id receiver, SEL selector) {
  bool live = false;
  bool is_class = false;
  std::string class_name;
  {
    std::lock_guard<std::mutex> hold(state().lock);
    live = is_live_locked(receiver);
    if (live) {
      is_class = is_class_object(receiver);
      class_name = receiver->isa->name;
    }
  }
  if (!live) raise_not_live(receiver, selector);
  const char *format = is_class ? "+[%s %s]: unrecognized selector sent to class %p"
                                : "-[%s %s]: unrecognized selector sent to instance %p";
  std::string reason =
      format_error(format, class_name.c_str(), printable_selector_name(selector), receiver);
  objc::raise("NSInvalidArgumentException", reason.c_str());
}

}  // namespace objc::internal

namespace objc::detail {

// The common case, a live receiver whose class has sent this message from this call site
// before, takes the lock once and touches two small tables; everything else goes the long way.
IMP lookup(id receiver, SEL selector, const char *call_signature) {
  internal::RuntimeState &rt = internal::state();
  rt.lock.lock();
  if (rt.live.contains(receiver)) {
    internal::CacheEntry *entry = receiver->isa->cache.find(selector);
    if (entry != nullptr && entry->matched_signature == call_signature) {
      IMP imp = entry->method->imp.load(std::memory_order_relaxed);
      rt.lock.unlock();
      return imp;
    }
  }
  rt.lock.unlock();
  internal::Resolution r;
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    r = internal::resolve_locked(receiver, selector, call_signature);
  }
  return internal::finish(r, receiver, selector, call_signature);
}

IMP lookup_super(id receiver, Class defining_class, SEL selector, const char *call_signature) {
  internal::Resolution r;
  {
    std::lock_guard<std::mutex> hold(internal::state().lock);
    r = internal::resolve_super_locked(receiver, defining_class, selector, call_signature);
  }
  return internal::finish(r, receiver, selector, call_signature);
}

}  // namespace objc::detail

extern "C" IMP class_getMethodImplementation(Class cls, SEL name) {
  if (cls == nullptr) return nullptr;
  Method method = class_getInstanceMethod(cls, name);
  if (method != nullptr) return method_getImplementation(method);
  return reinterpret_cast<IMP>(&objc::internal::forward_unrecognized);
}
