// Worlds' pixels as 32-bit surfaces: the in-place view of a depth-32 world, and the
// conversions between the other depths and 32-bit pixels.
#include <cstring>

#include "imaging/raster_draw.hpp"
#include "world_test_support.hpp"

namespace {

// Checks the two routes from a world's pixels to an imaging::Surface: surface_of gives a view of
// the memory of a depth-32 world, while the copy functions convert to and from the other depths.
// Each test writes on one side and looks at raw bytes on the other, so byte order and row length
// matter. The sources and results compared here are in ARGB order, and the world's rows are longer
// than their pixels.
TEST_F(WorldTest, SurfaceOfADepth32WorldIsAViewOfItsPixels) {
  OwnedWorld world(32, Rect{5, 5, 8, 9});  // 4 wide, 3 high
  imaging::Surface view;
  ASSERT_TRUE(qd::surface_of(world.get(), view));
  EXPECT_EQ(view.width, 4);
  EXPECT_EQ(view.height, 3);
  EXPECT_EQ(view.row_bytes, GetPixRowBytes(world.pixmap()));
  EXPECT_EQ(view.order, imaging::PixelOrder::ARGB);
  EXPECT_EQ(view.data, world.row(0));
  ASSERT_TRUE(imaging::fill_rect(view, {1, 2, 1, 1}, {1, 0.5, 0, 1}, 1));
  const unsigned char expected[] = {255, 255, 128, 0};
  EXPECT_EQ(std::memcmp(world.row(2) + 4, expected, 4), 0) << "row 2 starts rowBytes on";
  OwnedWorld deep16(16, Rect{0, 0, 2, 2});
  EXPECT_FALSE(qd::surface_of(deep16.get(), view)) << "only depth 32 is a surface";
}

// One pixel through a world of each depth: what the world stores, and what it reads back.
struct ConversionCase {
  short depth;
  unsigned char argb[4];
  unsigned char stored[4];  // the world's bytes for the pixel (depth / 8 of them)
  unsigned char read_back[4];
};

// At depth 16 each colour keeps its top five bits: 8, 4 and 132 become 1, 0 and 16, stored as
// 0x0410. Reading repeats the high bits below, so 16 gives 128 + 4 = 132 and 31 gives 255, while
// the 4 is lost. Depth 8 stores a weighted grey, 76 for full red and 150 for full green. Neither
// keeps alpha, which reads back as 255.
const ConversionCase kConversions[] = {
    {32, {7, 200, 100, 50}, {7, 200, 100, 50}, {7, 200, 100, 50}},
    {16, {0, 255, 0, 0}, {0x7C, 0x00}, {255, 255, 0, 0}},
    {16, {0, 0, 255, 0}, {0x03, 0xE0}, {255, 0, 255, 0}},
    {16, {0, 0, 0, 255}, {0x00, 0x1F}, {255, 0, 0, 255}},
    {16, {9, 8, 4, 132}, {0x04, 0x10}, {255, 8, 0, 132}},
    {8, {0, 255, 0, 0}, {76}, {255, 76, 76, 76}},
    {8, {0, 0, 255, 0}, {150}, {255, 150, 150, 150}},
    {8, {0, 128, 128, 128}, {128}, {255, 128, 128, 128}},
};

TEST_F(WorldTest, PixelsConvertBetweenEachDepthAnd32Bits) {
  for (const ConversionCase &c : kConversions) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", R " << int(c.argb[1]));
    OwnedWorld world(c.depth, Rect{0, 0, 2, 3});
    imaging::Surface pixels;
    ASSERT_TRUE(imaging::make_surface(pixels, 3, 2, imaging::PixelOrder::ARGB));
    // The pixel is at x 2, y 1 of a 3 by 2 area, so swapped axes or a wrong row step would miss
    // it.
    std::memcpy(pixels.pixel(2, 1), c.argb, 4);
    ASSERT_TRUE(qd::copy_from_surface(pixels, world.get()));
    int bytes = c.depth / 8;
    EXPECT_EQ(std::memcmp(world.row(1) + 2 * bytes, c.stored, bytes), 0);
    imaging::Surface back;
    ASSERT_TRUE(qd::copy_to_surface(world.get(), back));
    // Three pixels of 4 bytes with no padding make 12, so this cannot be a view of the world's
    // longer rows.
    EXPECT_EQ(back.row_bytes, 12) << "a copy of its own";
    EXPECT_EQ(std::memcmp(back.pixel(2, 1), c.read_back, 4), 0);
  }
}

TEST_F(WorldTest, ErrorCaseSurfacesOfAnotherSizeOrOrderAreNotWritten) {
  OwnedWorld world(16, Rect{0, 0, 2, 2});
  imaging::Surface wrong_size, wrong_order;
  ASSERT_TRUE(imaging::make_surface(wrong_size, 3, 2, imaging::PixelOrder::ARGB));
  ASSERT_TRUE(imaging::make_surface(wrong_order, 2, 2, imaging::PixelOrder::Native));
  // The sources are filled with 0xFF, 3 * 2 * 4 = 24 and 2 * 2 * 4 = 16 bytes. The new world is
  // all zero, so even a partial copy would leave a mark.
  std::memset(wrong_size.data, 0xFF, 24);
  std::memset(wrong_order.data, 0xFF, 16);
  EXPECT_FALSE(qd::copy_from_surface(wrong_size, world.get()));
  EXPECT_FALSE(qd::copy_from_surface(wrong_order, world.get()));
  EXPECT_FALSE(qd::copy_from_surface(imaging::Surface{}, world.get()));
  EXPECT_EQ(world.row(0)[0], 0);
  // Two pixels of 2 bytes fill a row, so index 3 in row 1 is the last pixel byte of the world.
  EXPECT_EQ(world.row(1)[3], 0);
}

TEST_F(WorldTest, ADepth32WorldCopiesOntoItself) {
  OwnedWorld world(32, Rect{0, 0, 1, 2});
  world.row(0)[5] = 42;
  imaging::Surface view;
  ASSERT_TRUE(qd::surface_of(world.get(), view));
  // Source and destination are the same memory. The copy must report success and leave byte 5, the
  // red of the second pixel, as it was.
  EXPECT_TRUE(qd::copy_from_surface(view, world.get()));
  EXPECT_EQ(world.row(0)[5], 42);
}

}  // namespace
