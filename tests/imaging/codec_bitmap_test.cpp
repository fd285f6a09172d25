#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fault/fault.h"
#include "imaging/bitmap.hpp"
#include "imaging/pixel_memory.hpp"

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
      {0, 10, 8, 4},      {10, 0, 8, 4},   {-1, 10, 8, 4}, {65536, 65536, 8, 4},
      {1 << 21, 1, 8, 4}, {10, 10, 12, 4}, {10, 10, 8, 0}, {10, 10, 8, 6},
  };
  for (const Case &c : cases) {
    Bitmap b;
    imaging::Error error;
    EXPECT_FALSE(
        imaging::allocate(b, c.width, c.height, c.bits, c.samples, true, ColorModel::RGB, &error));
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

// Memory on both sides of the size from which it is mapped: zeroed when asked, every byte
// writable and kept, released when the last pointer goes (the sanitizer build checks that).
TEST(PixelMemory, BlocksOnBothSidesOfTheMappedSizeStartZeroedAndKeepWhatIsWritten) {
  const std::size_t mapped = imaging::kMappedBlockBytes;
  for (std::size_t size : {std::size_t(1), std::size_t(4097), mapped - 1, mapped, mapped + 12345}) {
    SCOPED_TRACE(size);
    std::shared_ptr<std::uint8_t[]> memory = imaging::allocate_pixel_memory(size, true);
    ASSERT_NE(memory, nullptr);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < size; ++i) nonzero += memory[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    for (std::size_t i = 0; i < size; ++i) memory[i] = std::uint8_t(i * 7 + i / 4096);
    std::shared_ptr<std::uint8_t[]> copy = memory;
    memory.reset();
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i) wrong += copy[i] != std::uint8_t(i * 7 + i / 4096);
    EXPECT_EQ(wrong, 0u);
  }
}

// An encoded file growing from a few bytes past the mapped size keeps every byte through each
// move to a larger block; resize adds zeros and cuts; moves and clear leave nothing behind.
TEST(EncodedBytes, GrowsPastTheMappedSizeKeepingItsBytes) {
  std::vector<std::uint8_t> expected;
  imaging::EncodedBytes bytes = {1, 2, 3};
  expected = {1, 2, 3};
  std::vector<std::uint8_t> chunk(300001);
  for (int step = 0; step < 30; ++step) {
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = std::uint8_t(i * 31 + step);
    bytes.append(chunk.data(), chunk.size());
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    bytes.push_back(std::uint8_t(step));
    expected.push_back(std::uint8_t(step));
  }
  ASSERT_GT(bytes.size(), imaging::kMappedBlockBytes * 2);
  ASSERT_EQ(bytes.size(), expected.size());
  EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), expected.size()), 0);

  const std::size_t grown = bytes.size() + 5000;
  bytes.resize(grown);
  std::size_t nonzero = 0;
  for (std::size_t i = expected.size(); i < grown; ++i) nonzero += bytes[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  bytes.resize(2);
  EXPECT_EQ(bytes, (imaging::EncodedBytes{1, 2}));
  EXPECT_FALSE(bytes == (imaging::EncodedBytes{1, 3}));

  imaging::EncodedBytes moved = std::move(bytes);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(moved, (imaging::EncodedBytes{1, 2}));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved, imaging::EncodedBytes{});
}

// Room reserved beyond the bytes goes back when it is more than a quarter of them, from mapped
// blocks (their last pages) and heap blocks (a move) alike, and the bytes stay.
TEST(EncodedBytes, ShrinkToFitGivesBackRoomKeepingTheBytes) {
  struct Case {
    std::size_t reserved, size;
    bool shrinks;
  };
  const std::size_t mapped = imaging::kMappedBlockBytes;
  const Case cases[] = {
      {mapped * 3, mapped + 4321, true},  // mapped, stays mapped
      {mapped * 2, 100000, true},         // mapped, moves to the heap
      {1 << 20, 10, true},                // heap
      {1000, 900, false},                 // little room: kept
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.reserved << " " << c.size);
    imaging::EncodedBytes bytes;
    bytes.reserve(c.reserved);
    std::vector<std::uint8_t> expected(c.size);
    for (std::size_t i = 0; i < c.size; ++i) expected[i] = std::uint8_t(i * 13 + i / 977);
    bytes.append(expected.data(), expected.size());
    bytes.shrink_to_fit();
    EXPECT_EQ(bytes.capacity(), c.shrinks ? c.size : c.reserved);
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), c.size), 0);
    bytes.push_back(7);  // still grows after shrinking
    EXPECT_EQ(bytes[c.size], 7);
  }
}

}  // namespace
