// Helpers shared by the runtime's tests: classes made per test (classes live for the process,
// so every test names its own), typed method registration, and an exception maker that turns
// the runtime's errors into objects of a small test class.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "objc/exception.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"

namespace objctest {

struct Size {
  float width, height;
};

// A class under NSObject (or under super) named "<test name>_<suffix>", registered.
Class MakeClass(const char *suffix, Class super = nullptr, size_t extra_bytes = 0);

template <class F>
IMP Imp(F *function) {
  return reinterpret_cast<IMP>(function);
}

template <class F>
void AddMethod(Class cls, const char *selector, F *function, const char *types) {
  ASSERT_TRUE(class_addMethod(cls, sel_registerName(selector), Imp(function), types)) << selector;
}

// An address as the runtime's messages print it.
std::string Hex(const void *address);

// The instance's retain count, read through -retainCount.
inline unsigned RetainCount(id object) { return objc_retainCount(object); }

// Objects of class "TestException" carrying the name and reason the runtime raised with.
struct TestException {
  objc_object base;
  char name[64];
  char reason[256];
};
Class TestExceptionClass();
id MakeTestException(const char *name, const char *reason);

// Installs MakeTestException as the runtime's exception maker for the test's duration.
class WithExceptionMaker : public testing::Test {
 protected:
  void SetUp() override { objc::set_exception_maker(MakeTestException); }
  void TearDown() override { objc::set_exception_maker(nullptr); }
};

// What the send raised: "Name: reason", or "" when it raised nothing.
template <class F>
std::string RaisedBy(F &&action) {
  try {
    action();
  } catch (const objc::Exception &e) {
    if (!objc::is_kind_of(e.object(), TestExceptionClass())) return "(an unexpected object)";
    auto *raised = reinterpret_cast<TestException *>(e.object());
    return std::string(raised->name) + ": " + raised->reason;
  }
  return "";
}

}  // namespace objctest

template <>
struct objc::encoding<objctest::Size> {
  static constexpr const char *value = "{_NSSize=ff}";
};
