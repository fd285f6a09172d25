// Objective-C exceptions as C++ exceptions: what a thrown object's references do, how a catch
// site tells classes apart, the runtime's own errors through the exception maker, and the
// uncaught-exception handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "fault/fault.h"
#include "objc/debug.hpp"
#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

class ExceptionTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeClass("Exception");
    derived_ = MakeClass("Derived", base_);
    other_ = MakeClass("Other");
  }
  Class base_ = nullptr, derived_ = nullptr, other_ = nullptr;
};

TEST_F(ExceptionTest, ThrownObjectIsHeldWhileInFlightAndTestedByClass) {
  Retained<> object = Retained<>::adopt(send<id>(derived_, sel<"new">()));
  try {
    objc_exception_throw(object.get());
  } catch (const objc::Exception &e) {
    EXPECT_EQ(e.object(), object.get());
    EXPECT_EQ(RetainCount(object.get()), 2u);
    EXPECT_TRUE(objc::is_kind_of(e.object(), derived_));
    EXPECT_TRUE(objc::is_kind_of(e.object(), base_));
    EXPECT_TRUE(objc::is_kind_of(e.object(), objc_getClass("NSObject")));
    EXPECT_FALSE(objc::is_kind_of(e.object(), other_));
    objc::Exception copy = e;
    EXPECT_EQ(RetainCount(object.get()), 3u);
    objc::Exception assigned(object.get());
    assigned = copy;
    EXPECT_EQ(RetainCount(object.get()), 4u);
  }
  EXPECT_EQ(RetainCount(object.get()), 1u);
  EXPECT_FALSE(objc::is_kind_of(nullptr, base_));
  EXPECT_FALSE(objc::is_kind_of(reinterpret_cast<id>(0x1), base_));  // not read
}

TEST_F(ExceptionTest, ObjectOwnedOnlyByTheExceptionGoesWithIt) {
  id object = send<id>(base_, sel<"new">());
  try {
    objc::Exception holder(object);
    objc_release(object);
    throw holder;
  } catch (const objc::Exception &e) {
    EXPECT_TRUE(objc::is_live(e.object()));
  }
  EXPECT_EQ(objc::live_count(base_), 0u);
}

int ThrowsCpp(id, SEL) { throw std::runtime_error("not an object"); }

TEST_F(ExceptionTest, OtherCppExceptionsPassThroughSends) {
  AddMethod(base_, "fail", ThrowsCpp, "i8@0:4");
  Retained<> object = Retained<>::adopt(send<id>(base_, sel<"new">()));
  EXPECT_THROW(send<int>(object.get(), sel<"fail">()), std::runtime_error);
}

class RaiseTest : public WithExceptionMaker {};

TEST_F(RaiseTest, MakerObjectIsThrownWithOneReference) {
  try {
    objc::raise("NSGenericException", "something went wrong");
  } catch (const objc::Exception &e) {
    ASSERT_TRUE(objc::is_kind_of(e.object(), TestExceptionClass()));
    auto *raised = reinterpret_cast<TestException *>(e.object());
    EXPECT_STREQ(raised->name, "NSGenericException");
    EXPECT_STREQ(raised->reason, "something went wrong");
    EXPECT_EQ(RetainCount(e.object()), 1u);
  }
  EXPECT_EQ(objc::live_count(TestExceptionClass()), 0u);
}

TEST_F(RaiseTest, MakerThatAnswersNilFallsBackToInvalidArgument) {
  qvx_fault_arm("objc.alloc", 1, 0);  // the test maker's +alloc answers nil
  EXPECT_THROW(objc::raise("NSGenericException", "no memory"), std::invalid_argument);
}

void ReportAndExit(id exception) {
  auto *raised = reinterpret_cast<TestException *>(exception);
  std::fprintf(stderr, "handler saw %s\n", raised->reason);
  std::_Exit(3);
}

// The exceptions escape from a thread of their own: the test framework catches whatever leaves
// a death test's statement on the test's thread.
TEST(UncaughtExceptionDeathTest, HandlerSeesTheObjectBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(objc_getUncaughtExceptionHandler(), nullptr);
  EXPECT_EXIT(
      {
        objc::set_exception_maker(MakeTestException);
        objc_setUncaughtExceptionHandler(ReportAndExit);
        std::thread([] { objc::raise("NSInvalidArgumentException", "nobody caught this"); }).join();
      },
      testing::ExitedWithCode(3), "handler saw nobody caught this");
  // Other C++ exceptions do not reach the handler: the process aborts as it would without it.
  EXPECT_EXIT(
      {
        objc_setUncaughtExceptionHandler(ReportAndExit);
        std::thread([] { throw std::runtime_error("plain"); }).join();
      },
      testing::KilledBySignal(SIGABRT), "plain");
  EXPECT_EQ(objc_setUncaughtExceptionHandler(ReportAndExit), nullptr);
  EXPECT_EQ(objc_setUncaughtExceptionHandler(nullptr), ReportAndExit);
}

}  // namespace
}  // namespace objctest
