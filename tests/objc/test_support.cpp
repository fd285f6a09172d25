/*
 * Makes classes named after the running test, and the exception objects through which tests read
 * the runtime's errors. MakeClass takes its prefix from the current test, so it must be called
 * inside one, with a different suffix each time. MakeTestException copies its texts into an
 * instance that RaisedBy reads back.
 */
#include "test_support.hpp"

#include <cstdio>
#include <cstring>

namespace objctest {

Class MakeClass(const char *suffix, Class super, size_t extra_bytes) {
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name() + "_" + suffix;
  for (char &c : name) {
    if (c == '/') c = '_';  // parameterised test names
  }
  Class cls = objc_allocateClassPair(super != nullptr ? super : objc_getClass("NSObject"),
                                     name.c_str(), extra_bytes);
  EXPECT_NE(cls, nullptr) << name;
  objc_registerClassPair(cls);
  return cls;
}

std::string Hex(const void *address) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", address);
  return text;
}

Class TestExceptionClass() {
  // Made once for the process, since a class name can be registered only once.
  static Class cls = [] {
    Class made = objc_allocateClassPair(objc_getClass("NSObject"), "TestException",
                                        sizeof(TestException) - sizeof(objc_object));
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

id MakeTestException(const char *name, const char *reason) {
  id object = objc::send<id>(TestExceptionClass(), objc::sel<"alloc">());
  if (object == nullptr) return nullptr;
  auto *e = reinterpret_cast<TestException *>(object);
  // One byte short of the array: the zero-filled instance supplies the terminator when the text is
  // cut.
  std::strncpy(e->name, name, sizeof e->name - 1);
  std::strncpy(e->reason, reason, sizeof e->reason - 1);
  return object;
}

}  // namespace objctest
