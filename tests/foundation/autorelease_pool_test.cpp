// NSAutoreleasePool objects: draining on release and drain, nesting (an outer pool takes the
// inner ones with it), and pools that cannot be retained or autoreleased.
#include "foundation_test_support.hpp"

namespace {

using AutoreleasePoolTest = LeakCheckedTest;

// Alloc makes the object and init pushes it on the pool stack, so a nil answer means that one of
// the two steps failed and the stack is as it was. The caller owns the pool and gives it up with
// release or drain.
id NewPool() {
  id pool = objc::send<id>(objc::cls<"NSAutoreleasePool">(), objc::sel<"alloc">());
  return objc::send<id>(pool, objc::sel<"init">());
}

// A count for the whole process, so the tests compare it with a value taken at their start and
// never with a fixed number.
std::size_t LivePools() { return objc::live_count(objc::cls<"NSAutoreleasePool">()); }

TEST_F(AutoreleasePoolTest, ReleaseDrainsWhatWasAutoreleasedInside) {
  // Both baselines are read before the pool exists, so after the release the pool itself has to be
  // gone too, not just its contents.
  std::size_t live = cf::LiveObjectsExceptConstants();
  std::size_t depth = objc::pool_depth();
  id pool = NewPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(objc::pool_depth(), depth + 1);
  id text = Str("autoreleased");
  id number = objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithInt:">(), 1);
  EXPECT_TRUE(objc::is_live(text) && objc::is_live(number));
  // From here text and number are dangling; they may be passed to is_live but must not be sent a
  // message.
  objc::send<void>(pool, objc::sel<"release">());
  EXPECT_FALSE(objc::is_live(text));
  EXPECT_FALSE(objc::is_live(number));
  EXPECT_EQ(objc::pool_depth(), depth);
  EXPECT_EQ(cf::LiveObjectsExceptConstants(), live);
}

TEST_F(AutoreleasePoolTest, DrainIsRelease) {
  std::size_t pools = LivePools();
  id pool = NewPool();
  id text = Str("drained");
  objc::send<void>(pool, objc::sel<"drain">());
  EXPECT_FALSE(objc::is_live(text));
  EXPECT_EQ(LivePools(), pools);
}

TEST_F(AutoreleasePoolTest, ReleasingAnOuterPoolTakesTheInnerOnesWithIt) {
  std::size_t pools = LivePools();
  std::size_t depth = objc::pool_depth();
  id outer = NewPool();
  id outer_text = Str("outer");
  id inner = NewPool();
  id inner_text = Str("inner");
  // With the answer dropped, only the release of an outer pool can end this one.
  NewPool();  // innermost, never released itself
  EXPECT_EQ(LivePools(), pools + 3);
  // The stack is at depth + 3 here, and releasing its lowest new pool has to bring it straight
  // back to depth.
  objc::send<void>(outer, objc::sel<"release">());
  EXPECT_FALSE(objc::is_live(outer_text));
  EXPECT_FALSE(objc::is_live(inner_text));
  EXPECT_FALSE(objc::is_live(inner));
  EXPECT_EQ(LivePools(), pools);
  EXPECT_EQ(objc::pool_depth(), depth);
}

TEST_F(AutoreleasePoolTest, InnerPoolReleaseLeavesTheOuterWorking) {
  id outer = NewPool();
  id kept = Str("kept");
  id inner = NewPool();
  id gone = Str("gone");
  objc::send<void>(inner, objc::sel<"release">());
  EXPECT_FALSE(objc::is_live(gone));
  EXPECT_TRUE(objc::is_live(kept));
  objc::send<void>(outer, objc::sel<"release">());
  EXPECT_FALSE(objc::is_live(kept));
}

TEST_F(AutoreleasePoolTest, PoolsCannotBeRetainedOrAutoreleased) {
  id pool = NewPool();
  // A refused message must leave the pool as it was, since the release at the end still has to
  // work.
  EXPECT_EQ(NameOfRaised([&] { objc::send<id>(pool, objc::sel<"retain">()); }),
            "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([&] { objc::send<id>(pool, objc::sel<"autorelease">()); }),
            "NSInvalidArgumentException");
  objc::send<void>(pool, objc::sel<"release">());
}

TEST_F(AutoreleasePoolTest, AllocationOrPushFaultGivesNoPool) {
  for (const char *site : {"objc.alloc", "objc.pool.push"}) {
    SCOPED_TRACE(site);
    std::size_t depth = objc::pool_depth(), pools = LivePools();
    // The 1 picks the first pass through the site. Failing objc.alloc leaves no object at all,
    // while failing objc.pool.push comes after the object exists, so init has to dispose of it.
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(NewPool(), nullptr);
    qvx_fault_disarm_all();
    EXPECT_EQ(objc::pool_depth(), depth);
    EXPECT_EQ(LivePools(), pools) << "a pool object that could not push is gone";
  }
}

}  // namespace
