// Objective-C exceptions carried by C++ exceptions, the runtime's own errors raised through
// Foundation's exception maker, and the uncaught-exception handler.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "internal/runtime_state.hpp"
#include "objc/exception.hpp"

namespace objc {
namespace {

std::atomic<exception_maker> maker{nullptr};
std::atomic<objc_uncaught_exception_handler> uncaught_handler{nullptr};
std::terminate_handler previous_terminate = nullptr;

// An uncaught objc::Exception goes to the handler (which normally ends the process itself)
// before the process aborts as it would have without us.
void terminate_with_handler() {
  objc_uncaught_exception_handler handler = uncaught_handler.load();
  if (handler != nullptr && std::current_exception() != nullptr) {
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const Exception &e) {
      handler(e.object());
    } catch (...) {
    }
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// Releases without letting an exception out: used from destructors.
void release_quietly(id object) {
  try {
    objc_release(object);
  } catch (...) {
    std::fprintf(stderr, "objc: releasing exception object %p raised; ignored\n",
                 static_cast<void *>(object));
  }
}

}  // namespace

Exception::Exception(id object) : object_(objc_retain(object)) {}

Exception::Exception(const Exception &other) : object_(objc_retain(other.object_)) {}

Exception &Exception::operator=(const Exception &other) {
  if (this != &other) {
    id old = object_;
    object_ = objc_retain(other.object_);
    release_quietly(old);
  }
  return *this;
}

Exception::~Exception() {
  if (object_ != nullptr) release_quietly(object_);
}

bool is_kind_of(id object, Class cls) {
  if (object == nullptr || cls == nullptr) return false;
  for (Class c = object_getClass(object); c != nullptr; c = c->superclass) {
    if (c == cls) return true;
  }
  return false;
}

void set_exception_maker(exception_maker new_maker) { maker.store(new_maker); }

void raise(const char *name, const char *reason) {
  exception_maker make = maker.load();
  id object = make != nullptr ? make(name, reason) : nullptr;
  if (object == nullptr) throw std::invalid_argument(reason != nullptr ? reason : "");
  Exception thrown(object);  // the thrown exception's own reference ...
  objc_release(object);      // ... replaces the maker's
  throw thrown;
}

}  // namespace objc

extern "C" void objc_exception_throw(id exception) { throw objc::Exception(exception); }

extern "C" objc_uncaught_exception_handler objc_setUncaughtExceptionHandler(
    objc_uncaught_exception_handler h) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    objc::previous_terminate = std::set_terminate(objc::terminate_with_handler);
  });
  return objc::uncaught_handler.exchange(h);
}

extern "C" objc_uncaught_exception_handler objc_getUncaughtExceptionHandler(void) {
  return objc::uncaught_handler.load();
}
