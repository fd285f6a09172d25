// Graphics worlds: depths and their pixel maps, padded rows, bounds, errors, locking, and
// handles the library did not hand out.
#include <cstring>
#include <vector>

#include "fault/fault.h"
#include "world_test_support.hpp"

namespace {

// Follows graphics worlds from creation to disposal, with tables that pair a requested depth or
// bounds with the expected pixel map or error code. OwnedWorld ties a world to a scope, while
// tests that call NewGWorld directly dispose of the result themselves. The count of live worlds is
// shared by them all, so a world left behind would upset the exact counts expected elsewhere.
// Armed faults stand in for failures that are hard to cause otherwise.
struct DepthCase {
  short asked;
  short depth;
  int bytes_per_pixel;
  OSType format;
};

// A requested depth of 0 gives a depth-32 world, which is why asked and depth are separate fields.
const DepthCase kDepths[] = {
    {32, 32, 4, k32ARGBPixelFormat},
    {0, 32, 4, k32ARGBPixelFormat},
    {16, 16, 2, k16BE555PixelFormat},
    {8, 8, 1, k8IndexedGrayPixelFormat},
};

TEST_F(WorldTest, EachDepthGivesAZeroedPixelMapWithPaddedRows) {
  const Rect bounds{10, 20, 13, 27};  // 7 wide, 3 high, away from the origin
  for (const DepthCase &c : kDepths) {
    SCOPED_TRACE(c.asked);
    OwnedWorld world(c.asked, bounds);
    ASSERT_EQ(world.error(), noErr);
    PixMapHandle pm = world.pixmap();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(GetPixDepth(pm), c.depth);
    EXPECT_EQ((*pm)->pixelFormat, c.format);
    long row_bytes = GetPixRowBytes(pm);
    // For 7 pixels at depth 32 the least is 7 * 4 + 16 = 44, which the multiple-of-16 rule below
    // raises to 48. At depth 8 it is 7 + 16 = 23, raised to 32.
    EXPECT_GE(row_bytes, 7 * c.bytes_per_pixel + 16) << "rows are padded";
    EXPECT_EQ(row_bytes % 16, 0);
    // The rowBytes field carries a flag bit beside the length. GetPixRowBytes must strip it, or
    // pointer steps from row to row would be far too long.
    EXPECT_EQ((*pm)->rowBytes, UInt32(row_bytes) | kPixMapFlag) << "flags kept out of the answer";
    EXPECT_EQ(GetPixBaseAddr(pm), (*pm)->baseAddr);
    // The comparison covers three whole rows, padding included.
    std::vector<char> zeros(row_bytes * 3, 0);
    EXPECT_EQ(std::memcmp(GetPixBaseAddr(pm), zeros.data(), zeros.size()), 0);
    // The rectangle starts with values that differ from the bounds, so a call that wrote nothing
    // would be noticed.
    Rect got{1, 1, 1, 1};
    EXPECT_EQ(GetPortBounds(world.get(), &got), &got);
    EXPECT_EQ(std::memcmp(&got, &bounds, sizeof got), 0);
    // Exactly one world is alive because the previous pass's OwnedWorld was disposed of at the end
    // of its scope.
    EXPECT_EQ(qd::live_gworlds(), 1u);
  }
}

TEST_F(WorldTest, RowsOfEveryWidthAreLongerThanTheirPixels) {
  // Widths such as 4, 12 and 16 give 16, 48 and 64 bytes, already multiples of 16. Rounding up
  // alone would leave those rows unpadded.
  for (short width : {1, 3, 4, 12, 16, 100, 1000}) {
    OwnedWorld world(32, Rect{0, 0, 2, width});
    ASSERT_EQ(world.error(), noErr);
    EXPECT_GT(GetPixRowBytes(world.pixmap()), 4 * width) << width;
  }
}

struct ErrorCase {
  const char *what;
  short depth;
  Rect bounds;
  QDErr error;
};

// Bounds are in the order top, left, bottom, right. The last case spans 65535 by 65535, a
// difference that does not fit in a short and an area of over four thousand million pixels.
const ErrorCase kErrors[] = {
    {"bottom above top", 32, {10, 0, 5, 10}, paramErr},
    {"right left of left", 32, {0, 10, 10, 5}, paramErr},
    {"no height", 32, {4, 0, 4, 10}, paramErr},
    {"no width", 32, {0, 4, 10, 4}, paramErr},
    {"depth 1", 1, {0, 0, 10, 10}, cDepthErr},
    {"depth 4", 4, {0, 0, 10, 10}, cDepthErr},
    {"depth 24", 24, {0, 0, 10, 10}, cDepthErr},
    {"negative depth", -32, {0, 0, 10, 10}, cDepthErr},
    {"beyond the pixel limit", 32, {-32768, -32768, 32767, 32767}, memFullErr},
};

TEST_F(WorldTest, ErrorCasesAnswerTheirCodeAndNoWorld) {
  for (const ErrorCase &c : kErrors) {
    // The pointer starts as a non-null value to show that a failed call clears it and does not
    // just leave it alone.
    GWorldPtr world = reinterpret_cast<GWorldPtr>(0x1234);
    EXPECT_EQ(NewGWorld(&world, c.depth, &c.bounds, nullptr, nullptr, 0), c.error) << c.what;
    EXPECT_EQ(world, nullptr) << c.what;
  }
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 10, 10};
  EXPECT_EQ(NewGWorld(nullptr, 32, &bounds, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorld(&world, 32, nullptr, nullptr, nullptr, 0), paramErr);
}

TEST_F(WorldTest, ErrorCaseFailedAllocationIsMemFullErr) {
  qvx_fault_arm("qd.gworld", 1, 0);
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 10, 10};
  EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), memFullErr);
  EXPECT_EQ(world, nullptr);
  OwnedWorld next(32, bounds);
  EXPECT_EQ(next.error(), noErr) << "only the armed call fails";
}

// Two locks and three unlocks end at 0, not -1. That matters because lock_depth answers -1 for a
// handle it does not know.
TEST_F(WorldTest, LocksAreCountedAndExtraUnlocksIgnored) {
  OwnedWorld world(32, Rect{0, 0, 4, 4});
  PixMapHandle pm = world.pixmap();
  EXPECT_EQ(qd::lock_depth(pm), 0);
  EXPECT_TRUE(LockPixels(pm));
  EXPECT_TRUE(LockPixels(pm));
  EXPECT_EQ(qd::lock_depth(pm), 2);
  UnlockPixels(pm);
  UnlockPixels(pm);
  UnlockPixels(pm);
  EXPECT_EQ(qd::lock_depth(pm), 0);
  qvx_fault_arm("qd.lockpixels", 1, 0);
  EXPECT_FALSE(LockPixels(pm));
  EXPECT_EQ(qd::lock_depth(pm), 0) << "a refused lock is not counted";
  EXPECT_TRUE(LockPixels(pm));
  UnlockPixels(pm);
}

TEST_F(WorldTest, HandlesNotHandedOutGiveNeutralAnswers) {
  GWorldPtr disposed = nullptr;
  const Rect bounds{0, 0, 4, 4};
  ASSERT_EQ(NewGWorld(&disposed, 32, &bounds, nullptr, nullptr, 0), noErr);
  // The pixel map handle must be fetched before disposal, since a disposed world no longer yields
  // one.
  PixMapHandle stale = GetGWorldPixMap(disposed);
  DisposeGWorld(disposed);
  // The made-up handle leads through valid pointers to a real, zeroed PixMap. Reading through it
  // would not crash, so only a check that the library handed it out can reject it.
  PixMap fake_map{};
  PixMapPtr fake_master = &fake_map;
  int made_up = 0;
  struct Case {
    const char *what;
    GWorldPtr world;
    PixMapHandle pixmap;
  };
  const Case cases[] = {
      {"nil", nullptr, nullptr},
      {"disposed of", disposed, stale},
      {"made up", reinterpret_cast<GWorldPtr>(&made_up), &fake_master},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetGWorldPixMap(c.world), nullptr);
    Rect got{1, 2, 3, 4};
    EXPECT_EQ(GetPortBounds(c.world, &got), nullptr);
    // The answer is null, yet the rectangle is still written: the 3 and 4 must have become 0.
    EXPECT_EQ(got.bottom, 0);
    EXPECT_EQ(got.right, 0);
    EXPECT_EQ(GetPixDepth(c.pixmap), 0);
    EXPECT_FALSE(LockPixels(c.pixmap));
    UnlockPixels(c.pixmap);
    EXPECT_EQ(GetPixRowBytes(c.pixmap), 0);
    EXPECT_EQ(GetPixBaseAddr(c.pixmap), nullptr);
    EXPECT_EQ(qd::lock_depth(c.pixmap), -1);
    EXPECT_FALSE(qd::is_live(c.world));
    imaging::Surface view;
    EXPECT_FALSE(qd::surface_of(c.world, view));
    EXPECT_FALSE(qd::copy_to_surface(c.world, view));
    // Unlocking and disposing return nothing, so for these handles the test is that they have no
    // effect and the loop carries on.
    DisposeGWorld(c.world);
  }
  EXPECT_EQ(fake_map.baseAddr, nullptr) << "nothing was written through the made-up handle";
  EXPECT_EQ(GetPortBounds(nullptr, nullptr), nullptr);
}

TEST_F(WorldTest, WorldsAreCountedUntilDisposedOf) {
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr a = nullptr, b = nullptr;
  ASSERT_EQ(NewGWorld(&a, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&b, 16, &bounds, nullptr, nullptr, 0), noErr);
  EXPECT_NE(a, b);
  EXPECT_EQ(qd::live_gworlds(), 2u);
  DisposeGWorld(a);
  // No world is created between the two calls, as a new one might be given the address of a and be
  // disposed of by mistake.
  DisposeGWorld(a);
  EXPECT_EQ(qd::live_gworlds(), 1u) << "disposing twice is harmless";
  EXPECT_TRUE(qd::is_live(b));
  DisposeGWorld(b);
}

}  // namespace
