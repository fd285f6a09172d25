// Surfaces: made (zeroed, owned) or wrapped over caller memory, and every size or layout that
// must make nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fault/fault.h"
#include "imaging/raster_surface.hpp"

namespace {

using imaging::PixelOrder;
using imaging::Surface;

// Each test asks for a surface, either newly made or wrapped over a local vector, then reads its
// fields to see what came back. Success is judged by the row length, the addresses that row and
// pixel return and whether storage is held. Failure is judged by a false result together with a
// surface that is still empty.
TEST(RasterSurface, MadeSurfaceIsClearAndOwnsTightRows) {
  Surface s;
  ASSERT_TRUE(imaging::make_surface(s, 3, 2, PixelOrder::Native));
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  // Three pixels of four bytes make 12, with no padding, so the two rows below span exactly 24
  // bytes.
  EXPECT_EQ(s.row_bytes, 12);
  EXPECT_EQ(s.order, PixelOrder::Native);
  ASSERT_TRUE(s.storage);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(s.data[i], 0);
  EXPECT_TRUE(imaging::surface_valid(s));
}

TEST(RasterSurface, SizesThatMakeNothing) {
  // 8192 x 8193 has sides well under the refused 1 << 21, so it is the product, just over 1 << 26
  // pixels, that is turned down.
  const std::int32_t sizes[][2] = {{0, 1},       {1, 0},       {-1, 5},      {5, -1},
                                   {1 << 21, 1}, {1, 1 << 21}, {8192, 8193}, {INT32_MIN, 1}};
  for (const auto &size : sizes) {
    Surface s;
    imaging::Error error;
    EXPECT_FALSE(imaging::make_surface(s, size[0], size[1], PixelOrder::ARGB, &error))
        << size[0] << " x " << size[1];
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(error.message.empty());
  }
}

TEST(RasterSurface, FaultSiteFailsTheAllocation) {
  qvx_fault_arm("imaging.surface", 1, 0);
  Surface s;
  imaging::Error error;
  EXPECT_FALSE(imaging::make_surface(s, 4, 4, PixelOrder::ARGB, &error));
  EXPECT_EQ(error.message, "out of memory");
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(imaging::make_surface(s, 4, 4, PixelOrder::ARGB));  // only the first call fails
}

TEST(RasterSurface, WrapKeepsPaddedRows) {
  // Seven words give a row of 28 bytes: 20 for the five pixels and 8 of padding. Row 2 therefore
  // starts at 2 * 28 = 56, and pixel (1, 1) at 28 + 4 = 32.
  std::vector<std::uint32_t> memory(7 * 3);
  Surface s;
  ASSERT_TRUE(imaging::wrap_surface(s, memory.data(), 5, 3, 28, PixelOrder::ARGB));
  EXPECT_EQ(s.row(2), reinterpret_cast<std::uint8_t *>(memory.data()) + 56);
  EXPECT_EQ(s.pixel(1, 1), reinterpret_cast<std::uint8_t *>(memory.data()) + 32);
  EXPECT_FALSE(s.storage);
}

TEST(RasterSurface, WrapRefusesBadLayouts) {
  std::vector<std::uint32_t> memory(64);
  auto *bytes = reinterpret_cast<std::uint8_t *>(memory.data());
  struct Case {
    void *pixels;
    std::int32_t width, height, row_bytes;
  };
  // Each row breaks one rule and keeps the others where it can: 1 << 23 bytes is exactly enough
  // for 1 << 21 pixels, so only the width is at fault there, and INT32_MAX - 3 is still a multiple
  // of four.
  const Case cases[] = {
      {nullptr, 2, 2, 8},    // no memory
      {bytes + 1, 2, 2, 8},  // unaligned
      {bytes, 2, 2, 7},      // shorter than the pixels
      {bytes, 2, 2, 10},     // not whole words
      {bytes, 0, 2, 8},
      {bytes, 2, -2, 8},
      {bytes, 1 << 21, 1, 1 << 23},
      {bytes, 4, 1 << 20, INT32_MAX - 3},  // rows beyond the address space
  };
  for (const Case &c : cases) {
    Surface s;
    EXPECT_FALSE(
        imaging::wrap_surface(s, c.pixels, c.width, c.height, c.row_bytes, PixelOrder::Native))
        << c.width << " x " << c.height << " rows " << c.row_bytes;
    EXPECT_TRUE(s.empty());
  }
  EXPECT_FALSE(imaging::surface_valid(Surface{}));
}

}  // namespace
