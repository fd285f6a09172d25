// Autorelease pools: nesting, popping an outer pool drains the inner ones first, objects are
// released in reverse order, objects autoreleased while a pool drains are drained with it, and
// each thread has its own stack; a push without room answers nil.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fault/fault.h"
#include "objc/debug.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::sel;
using objc::send;

// Instances carry a number; -dealloc logs it. An instance numbered with a follower autoreleases
// a new instance (its number + 100) from its -dealloc.
struct Numbered {
  objc_object base;
  int number;
  bool autorelease_follower;
};
std::vector<int> *released = nullptr;
Class numbered_class = nullptr;

id MakeNumbered(int number, bool follower = false) {
  id object = send<id>(numbered_class, sel<"new">());
  reinterpret_cast<Numbered *>(object)->number = number;
  reinterpret_cast<Numbered *>(object)->autorelease_follower = follower;
  return object;
}

void NumberedDealloc(id self, SEL cmd) {
  auto *n = reinterpret_cast<Numbered *>(self);
  released->push_back(n->number);
  if (n->autorelease_follower) objc_autorelease(MakeNumbered(n->number + 100));
  objc::send_super<void>(self, numbered_class, cmd);
}

class PoolTest : public testing::Test {
 protected:
  void SetUp() override {
    released = &released_;
    numbered_class = MakeClass("Numbered", nullptr, sizeof(Numbered) - sizeof(objc_object));
    AddMethod(numbered_class, "dealloc", NumberedDealloc, "v8@0:4");
    depth_ = objc::pool_depth();
  }
  void TearDown() override {
    EXPECT_EQ(objc::pool_depth(), depth_);
    EXPECT_EQ(objc::live_count(numbered_class), 0u);
    released = nullptr;
  }
  std::vector<int> released_;
  std::size_t depth_ = 0;
};

TEST_F(PoolTest, PoppingAnOuterPoolDrainsInnerPoolsFirstInReverseOrder) {
  void *outer = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(1));
  objc_autorelease(MakeNumbered(2));
  void *middle = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(3));
  void *inner = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(4));
  EXPECT_EQ(objc::pool_depth(), depth_ + 3);

  objc_autoreleasePoolPop(inner);
  EXPECT_EQ(released_, (std::vector<int>{4}));
  EXPECT_EQ(objc::pool_depth(), depth_ + 2);
  (void)middle;  // left on the stack: the outer pop drains it
  objc_autorelease(MakeNumbered(5));
  objc_autoreleasePoolPop(outer);
  EXPECT_EQ(released_, (std::vector<int>{4, 5, 3, 2, 1}));
}

TEST_F(PoolTest, ObjectAutoreleasedTwiceIsReleasedTwice) {
  void *pool = objc_autoreleasePoolPush();
  id object = MakeNumbered(1);
  objc_retain(object);
  objc_autorelease(object);
  objc_autorelease(object);
  objc_autoreleasePoolPop(pool);
  EXPECT_EQ(released_, (std::vector<int>{1}));
}

TEST_F(PoolTest, ObjectsAutoreleasedWhileDrainingAreDrainedToo) {
  void *outer = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(1));
  void *inner = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(2, true));
  objc_autorelease(MakeNumbered(3, true));
  objc_autoreleasePoolPop(inner);
  // Each follower goes into the pool being drained, and out before the next older object.
  EXPECT_EQ(released_, (std::vector<int>{3, 103, 2, 102}));
  objc_autoreleasePoolPop(outer);
  EXPECT_EQ(released_, (std::vector<int>{3, 103, 2, 102, 1}));
}

TEST_F(PoolTest, PoppingAPoolThatIsGoneChangesNothing) {
  void *gone = objc_autoreleasePoolPush();
  objc_autoreleasePoolPop(gone);
  void *pool = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(1));
  objc_autoreleasePoolPop(gone);  // warns; the newer pool stays as it was
  objc_autoreleasePoolPop(nullptr);
  EXPECT_TRUE(released_.empty());
  EXPECT_EQ(objc::pool_depth(), depth_ + 1);
  objc_autoreleasePoolPop(pool);
  EXPECT_EQ(released_, (std::vector<int>{1}));
}

// A push that finds no room answers nil: what is autoreleased then goes to the pool below, and
// popping nil leaves that pool as it is.
TEST_F(PoolTest, APushWithoutRoomAnswersNilAndThePoolBelowTakesTheObjects) {
  void *outer = objc_autoreleasePoolPush();
  qvx_fault_arm("objc.pool.push", 1, 0);
  void *inner = objc_autoreleasePoolPush();
  qvx_fault_disarm_all();
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(objc::pool_depth(), depth_ + 1);
  objc_autorelease(MakeNumbered(1));
  objc_autoreleasePoolPop(inner);
  EXPECT_TRUE(released_.empty());
  void *next = objc_autoreleasePoolPush();
  EXPECT_NE(next, nullptr) << "the next push has room again";
  objc_autoreleasePoolPop(next);
  objc_autoreleasePoolPop(outer);
  EXPECT_EQ(released_, (std::vector<int>{1}));
  EXPECT_EQ(objc::pool_depth(), depth_);
}

TEST_F(PoolTest, AutoreleaseWithoutAPoolLeaksAndIsCounted) {
  ASSERT_EQ(objc::pool_depth(), 0u);
  std::size_t leaked = objc::leaked_without_pool();
  id object = MakeNumbered(1);
  EXPECT_EQ(objc_autorelease(object), object);
  EXPECT_EQ(objc::leaked_without_pool(), leaked + 1);
  EXPECT_TRUE(objc::is_live(object));
  EXPECT_EQ(RetainCount(object), 1u);
  objc_release(object);  // the test's own clean-up of the leaked object
}

TEST_F(PoolTest, EachThreadHasItsOwnStackDrainedWhenTheThreadEnds) {
  void *pool = objc_autoreleasePoolPush();
  objc_autorelease(MakeNumbered(1));
  std::thread other([] {
    EXPECT_EQ(objc::pool_depth(), 0u);
    objc_autoreleasePoolPush();
    objc_autorelease(MakeNumbered(2));
    objc_autoreleasePoolPush();
    objc_autorelease(MakeNumbered(3));
    // Left for the thread's end.
  });
  other.join();
  EXPECT_EQ(released_, (std::vector<int>{3, 2}));
  EXPECT_EQ(objc::pool_depth(), depth_ + 1);
  objc_autoreleasePoolPop(pool);
  EXPECT_EQ(released_, (std::vector<int>{3, 2, 1}));
}

}  // namespace
}  // namespace objctest
