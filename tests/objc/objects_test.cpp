// Objects' lives: reference counts, -dealloc at zero, the live table and counts by class, the
// allocation fault site, and the same under many threads.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fault/fault.h"
#include "objc/debug.hpp"
#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// A class whose -dealloc records what it saw, then hands over to NSObject's.
std::vector<std::string> *dealloc_log = nullptr;
Class logged_class = nullptr;

void LoggedDealloc(id self, SEL cmd) {
  dealloc_log->push_back(std::string("dealloc, live=") + (objc::is_live(self) ? "yes" : "no") +
                         ", count=" + std::to_string(RetainCount(self)));
  objc::send_super<void>(self, logged_class, cmd);
  dealloc_log->push_back(std::string("disposed, live=") + (objc::is_live(self) ? "yes" : "no"));
}

class ObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    dealloc_log = &log_;
    logged_class = MakeClass("Logged");
    AddMethod(logged_class, "dealloc", LoggedDealloc, "v8@0:4");
  }
  void TearDown() override { dealloc_log = nullptr; }
  std::vector<std::string> log_;
};

TEST_F(ObjectTest, DeallocRunsWhenTheLastReferenceGoes) {
  id object = send<id>(logged_class, sel<"new">());
  EXPECT_EQ(RetainCount(object), 1u);
  EXPECT_EQ(objc_retain(object), object);
  EXPECT_EQ(send<id>(object, sel<"retain">()), object);
  EXPECT_EQ(RetainCount(object), 3u);
  objc_release(object);
  send<void>(object, sel<"release">());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(RetainCount(object), 1u);
  objc_release(object);
  // -dealloc runs on a live object whose count is zero; after NSObject's it is gone.
  EXPECT_EQ(log_, (std::vector<std::string>{"dealloc, live=yes, count=0", "disposed, live=no"}));
  EXPECT_FALSE(objc::is_live(object));
}

TEST_F(ObjectTest, LiveCountsFollowInstancesOfExactlyEachClass) {
  Class sub = MakeClass("Sub", logged_class);
  std::size_t total = objc::live_total();
  {
    Retained<> a = Retained<>::adopt(send<id>(logged_class, sel<"new">()));
    Retained<> b = Retained<>::adopt(send<id>(logged_class, sel<"new">()));
    Retained<> c = Retained<>::adopt(send<id>(sub, sel<"new">()));
    EXPECT_EQ(objc::live_count(logged_class), 2u);
    EXPECT_EQ(objc::live_count(sub), 1u);
    EXPECT_EQ(objc::live_total(), total + 3);
    auto by_class = objc::live_by_class();
    EXPECT_EQ(by_class[class_getName(logged_class)], 2u);
    EXPECT_EQ(by_class[class_getName(sub)], 1u);
    EXPECT_TRUE(objc::is_live(a.get()));
    EXPECT_TRUE(objc::is_live(logged_class));  // class objects are live objects
  }
  EXPECT_EQ(objc::live_count(logged_class), 0u);
  EXPECT_EQ(objc::live_total(), total);
  EXPECT_EQ(objc::live_by_class().count(class_getName(logged_class)), 0u);
  EXPECT_EQ(log_.size(), 6u);
}

TEST_F(ObjectTest, ClassObjectsAreNotReferenceCounted) {
  id as_object = reinterpret_cast<id>(logged_class);
  EXPECT_EQ(objc_retain(as_object), as_object);
  objc_release(as_object);
  objc_release(as_object);
  EXPECT_EQ(objc_autorelease(as_object), as_object);  // not even put in a pool
  EXPECT_EQ(objc_retainCount(as_object), UINT_MAX);
  EXPECT_TRUE(objc::is_live(logged_class));
  EXPECT_EQ(objc_retainCount(nullptr), 0u);
}

TEST_F(ObjectTest, AllocationFaultMakesAllocAnswerNil) {
  std::size_t total = objc::live_total();
  qvx_fault_arm("objc.alloc", 1, 0);
  EXPECT_EQ(send<id>(logged_class, sel<"alloc">()), nullptr);
  EXPECT_EQ(objc::live_total(), total);
  qvx_fault_arm("objc.alloc", 1, 1);
  EXPECT_EQ(send<id>(logged_class, sel<"new">()), nullptr);
  EXPECT_EQ(class_createInstance(logged_class, 0), nullptr);
  qvx_fault_disarm_all();
  Retained<> made = Retained<>::adopt(send<id>(logged_class, sel<"alloc">()));
  EXPECT_NE(made.get(), nullptr);
}

TEST_F(ObjectTest, ExtraBytesFollowTheInstance) {
  Class with_ivars = MakeClass("Ivars", nullptr, 8);
  EXPECT_EQ(class_getInstanceSize(with_ivars), sizeof(Class) + 8);
  id object = class_createInstance(with_ivars, 12);
  auto *extra = static_cast<unsigned char *>(object_getIndexedIvars(object));
  EXPECT_EQ(extra, reinterpret_cast<unsigned char *>(object) + sizeof(Class) + 8);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(extra[i], 0);
  extra[11] = 0xff;  // in bounds (AddressSanitizer would say otherwise)
  objc_release(object);
  // A size that does not fit is refused before anything is allocated.
  EXPECT_EQ(class_createInstance(with_ivars, SIZE_MAX - 8), nullptr);
  EXPECT_EQ(class_createInstance(object_getClass(reinterpret_cast<id>(with_ivars)), 0), nullptr);
}

// Many threads making, retaining, autoreleasing and releasing objects of one class: counts
// stay exact and everything is gone at the end.
void Churn(Class cls, int rounds) {
  void *pool = objc_autoreleasePoolPush();
  for (int i = 0; i < rounds; ++i) {
    id object = send<id>(cls, sel<"new">());
    objc_retain(object);
    objc_autorelease(object);
    if (i % 2 == 0) {
      EXPECT_TRUE(send<BOOL>(object, sel<"isKindOfClass:">(), cls));
    }
    objc_release(object);
  }
  objc_autoreleasePoolPop(pool);
}

// Classes are made and given methods on other threads meanwhile.
void MakeClasses(Class super, int thread) {
  for (int i = 0; i < 50; ++i) {
    std::string name = "ObjectTest_Threaded_" + std::to_string(thread) + "_" + std::to_string(i);
    Class cls = objc_allocateClassPair(super, name.c_str(), 0);
    class_addMethod(super, sel_registerName(name.c_str()), Imp(LoggedDealloc), "v8@0:4");
    objc_registerClassPair(cls);
    EXPECT_EQ(objc_getClass(name.c_str()), cls);
  }
}

TEST(ObjectThreads, CountsStayExact) {
  Class plain = MakeClass("Plain");
  std::size_t total = objc::live_total();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.emplace_back(Churn, plain, 2000);
  for (int t = 0; t < 2; ++t) threads.emplace_back(MakeClasses, plain, t);
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(objc::live_count(plain), 0u);
  EXPECT_EQ(objc::live_total(), total);
}

}  // namespace
}  // namespace objctest
