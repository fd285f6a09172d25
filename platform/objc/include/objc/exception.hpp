// Objective-C exceptions as C++ exceptions. objc_exception_throw(object) throws an
// objc::Exception holding one reference on the object; a catch site tests the object's class
// with is_kind_of (as @catch (NSException *e) does). Other C++ exceptions pass untouched.
#pragma once

#include "objc/runtime.h"

namespace objc {

class Exception {
 public:
  explicit Exception(id object);  // takes one more reference on object
  Exception(const Exception &other);
  Exception &operator=(const Exception &other);
  ~Exception();
  id object() const { return object_; }

 private:
  id object_;
};

// True when object is an instance of cls or of one of its subclasses (no message is sent).
bool is_kind_of(id object, Class cls);

// Foundation installs the function that makes an exception object from a name and a reason;
// the runtime raises its own errors (NSInvalidArgumentException) through it. The maker returns
// an owned (+1) object, or nil when it cannot make one; raise throws it as objc_exception_throw
// would and gives up the maker's reference, so the thrown objc::Exception holds the only one.
// Without a maker, or when it answers nil, raise throws std::invalid_argument carrying the
// reason. The maker may send messages; it is never called with a runtime lock held.
using exception_maker = id (*)(const char *name, const char *reason);
void set_exception_maker(exception_maker maker);
[[noreturn]] void raise(const char *name, const char *reason);

}  // namespace objc
