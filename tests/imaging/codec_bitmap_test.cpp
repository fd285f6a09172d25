#include <gtest/gtest.h>

#include "fault/fault.h"
#include "imaging/bitmap.hpp"

namespace {

using imaging::Bitmap;
using imaging::ColorModel;

TEST(Bitmap, AllocatesZeroedRowsOfTheRightWidth) {
  struct Case {
    int width, bits, samples;
    int expected_row_bytes;
  };
  const Case cases[] = {{3, 8, 4, 12}, {3, 16, 3, 18}, {9, 1, 1, 2}, {1, 8, 1, 1}};
  for (const Case &c : cases) {
    Bitmap b;
    ASSERT_TRUE(imaging::allocate(b, c.width, 2, c.bits, c.samples, false, ColorModel::RGB));
    EXPECT_EQ(b.bytes_per_row, c.expected_row_bytes);
    for (std::size_t i = 0; i < b.byte_size(); ++i) ASSERT_EQ(b.pixels[i], 0);
  }
}

TEST(Bitmap, RefusesShapesBeyondTheLimitsWithoutAllocating) {
  struct Case {
    std::int32_t width, height;
    int bits, samples;
  };
  const Case cases[] = {
      {0, 10, 8, 4},      {10, 0, 8, 4},     {-1, 10, 8, 4},  {65536, 65536, 8, 4},
      {1 << 21, 1, 8, 4}, {10, 10, 12, 4},   {10, 10, 8, 0},  {10, 10, 8, 6},
  };
  for (const Case &c : cases) {
    Bitmap b;
    imaging::Error error;
    EXPECT_FALSE(imaging::allocate(b, c.width, c.height, c.bits, c.samples, true,
                                   ColorModel::RGB, &error));
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(b.pixels, nullptr);
  }
}

TEST(Bitmap, AllocationFaultFailsCleanly) {
  qvx_fault_arm("imaging.alloc", 1, 0);
  Bitmap b;
  EXPECT_FALSE(imaging::allocate(b, 4, 4, 8, 4, true, ColorModel::RGB));
  EXPECT_EQ(b.pixels, nullptr);
  EXPECT_TRUE(imaging::allocate(b, 4, 4, 8, 4, true, ColorModel::RGB));
}

}  // namespace
