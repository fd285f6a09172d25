// Interpolation levels on small patterns: a one-pixel checkerboard shrunk (aliasing with
// nearest, grey with high), ramps grown, high quality at the same size, and draws too large for
// pixman's fixed point, which go through the filter with the same results.
#include <gtest/gtest.h>

#include <cstdlib>

#include "raster_test_support.hpp"

namespace {

using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;
namespace interpolation = imaging::interpolation;

Image checkerboard(std::int32_t size) {
  Image board(size, size, PixelOrder::ARGB);
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) {
      int v = (x + y) % 2 ? 255 : 0;
      board.set(x, y, {255, v, v, v});
    }
  }
  return board;
}

std::vector<Px> shrink(const Image &source, std::int32_t to, int level) {
  Image dest(to, to, PixelOrder::Native);
  double from = source.surface().width;
  EXPECT_TRUE(imaging::draw(source.surface(), dest.surface(),
                            raster_test::params({0, 0, double(to), double(to)}, {0, 0, from, from},
                                                composite::Copy, level)));
  return dest.pixels();
}

TEST(RasterResample, CheckerboardHalvedIsGreyWithHighAndAliasedWithNearest) {
  const Image board = checkerboard(32);
  std::vector<Px> high = shrink(board, 16, interpolation::High);
  for (std::int32_t y = 0; y < 16; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      const Px &p = high[y * 16 + x];
      EXPECT_EQ(p.a, 255);
      EXPECT_EQ(p.r, p.g);
      EXPECT_EQ(p.r, p.b);
      // Mid grey; within the filter's reach of an edge its window is cut, which tilts it a little.
      bool inner = x >= 3 && x < 13 && y >= 3 && y < 13;
      EXPECT_LE(std::abs(2 * p.r - 255), inner ? 1 : 12) << x << "," << y << ": " << p.r;
    }
  }
  // Nearest picks one colour of the board at every output pixel.
  std::vector<Px> nearest = shrink(board, 16, interpolation::None);
  for (const Px &p : nearest) EXPECT_TRUE(p.r == 0 || p.r == 255) << p.r;
  for (const Px &p : nearest) EXPECT_EQ(p, nearest[0]);
}

TEST(RasterResample, CheckerboardByThirdsAliasesBilinearButNotHigh) {
  // Shrunk by 3 every output centre falls on a pixel centre, so bilinear reads one pixel.
  const Image board = checkerboard(27);
  for (const Px &p : shrink(board, 9, interpolation::Low)) {
    EXPECT_TRUE(p.r == 0 || p.r == 255) << p.r;
  }
  std::vector<Px> high = shrink(board, 9, interpolation::High);
  for (std::int32_t y = 0; y < 9; ++y) {
    for (std::int32_t x = 0; x < 9; ++x) {
      // Away from the edges, where the window is cut, the result is grey.
      int tolerance = (x == 0 || y == 0 || x == 8 || y == 8) ? 40 : 8;
      EXPECT_LE(std::abs(high[y * 9 + x].r - 128), tolerance) << x << "," << y;
    }
  }
}

TEST(RasterResample, RampGrownBilinearAndHigh) {
  Image source(2, 1, PixelOrder::ARGB);
  source.set(0, 0, {255, 0, 0, 0});
  source.set(1, 0, {255, 255, 255, 255});
  Image low(4, 1, PixelOrder::ARGB), high(8, 1, PixelOrder::ARGB);
  ASSERT_TRUE(imaging::draw(
      source.surface(), low.surface(),
      raster_test::params({0, 0, 4, 1}, {0, 0, 2, 1}, composite::Copy, interpolation::Low)));
  const int expected[] = {0, 64, 191, 255};
  for (std::int32_t x = 0; x < 4; ++x) {
    EXPECT_LE(std::abs(low.get(x, 0).r - expected[x]), 1) << x << ": " << low.get(x, 0).r;
  }
  Image by_default(4, 1, PixelOrder::ARGB);  // Default is Low
  ASSERT_TRUE(imaging::draw(
      source.surface(), by_default.surface(),
      raster_test::params({0, 0, 4, 1}, {0, 0, 2, 1}, composite::Copy, interpolation::Default)));
  EXPECT_EQ(by_default.pixels(), low.pixels());
  ASSERT_TRUE(imaging::draw(
      source.surface(), high.surface(),
      raster_test::params({0, 0, 8, 1}, {0, 0, 2, 1}, composite::Copy, interpolation::High)));
  EXPECT_EQ(high.get(0, 0).r, 0);
  EXPECT_EQ(high.get(7, 0).r, 255);
  for (std::int32_t x = 1; x < 8; ++x) EXPECT_GE(high.get(x, 0).r, high.get(x - 1, 0).r) << x;
  EXPECT_GT(high.get(3, 0).r, 40);
  EXPECT_LT(high.get(4, 0).r, 215);
}

TEST(RasterResample, HighAtTheSameSizeKeepsEveryPixel) {
  Image source(6, 5, PixelOrder::Native), dest(8, 7, PixelOrder::ARGB);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      int a = 40 * y + 50;
      source.set(x, y, {a, (37 * x + 11 * y) % (a + 1), (a * x) / 6, a - 5 * x});
    }
  }
  ASSERT_TRUE(imaging::draw(
      source.surface(), dest.surface(),
      raster_test::params({2, 1, 6, 5}, {0, 0, 6, 5}, composite::Copy, interpolation::High)));
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      EXPECT_TRUE(raster_test::near(dest.get(x + 2, y + 1), source.get(x, y), 1)) << x << "," << y;
    }
  }
  EXPECT_EQ(dest.get(1, 1), (Px{0, 0, 0, 0}));
}

TEST(RasterResample, HighShrinksWithoutDroppingThinLines) {
  // A one-pixel line in 40 shrunk to 4: nearest and bilinear may miss it; high spreads it.
  Image source(40, 1, PixelOrder::ARGB), dest(4, 1, PixelOrder::ARGB);
  source.fill({255, 255, 255, 255});
  source.set(13, 0, {255, 0, 0, 0});
  ASSERT_TRUE(imaging::draw(
      source.surface(), dest.surface(),
      raster_test::params({0, 0, 4, 1}, {0, 0, 40, 1}, composite::Copy, interpolation::High)));
  EXPECT_LT(dest.get(1, 0).r, 250);
  EXPECT_GT(dest.get(1, 0).r, 200);
  EXPECT_EQ(dest.get(1, 0).a, 255);
}

// Pixel x of the wide source holds x in red and green (x = 256 r + g).
Image numbered(std::int32_t width) {
  Image source(width, 1, PixelOrder::ARGB);
  for (std::int32_t x = 0; x < width; ++x) source.set(x, 0, {255, (x >> 8) & 255, x & 255, 0});
  return source;
}

int number_of(const Px &p) { return p.r * 256 + p.g; }

TEST(RasterResample, BeyondPixmansFixedPointNearestAndBilinearStillHold) {
  // 20000 pixels into 4: source x for output i is (i + 0.5) × 5000.
  const Image source = numbered(20000);
  Image nearest(4, 1, PixelOrder::ARGB), bilinear(4, 1, PixelOrder::ARGB);
  ASSERT_TRUE(imaging::draw(
      source.surface(), nearest.surface(),
      raster_test::params({0, 0, 4, 1}, {0, 0, 20000, 1}, composite::Copy, interpolation::None)));
  ASSERT_TRUE(imaging::draw(
      source.surface(), bilinear.surface(),
      raster_test::params({0, 0, 4, 1}, {0, 0, 20000, 1}, composite::Copy, interpolation::Low)));
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(number_of(nearest.get(i, 0)), 2499 + 5000 * i) << i;
    // Halfway between 2499 and 2500 (and so on): the low byte rounds, the high byte stays.
    int mixed = number_of(bilinear.get(i, 0));
    EXPECT_TRUE(mixed == 2499 + 5000 * i || mixed == 2500 + 5000 * i) << i << ": " << mixed;
  }
}

TEST(RasterResample, SameDrawInsideAndBeyondPixmansRangeAgrees) {
  // 30 pixels of a 20000-pixel source shown at 3×: near the start the draw fits pixman; far
  // along it does not; the same pixels must come out.
  const Image source = numbered(20000);
  for (int level : {interpolation::None, interpolation::Low}) {
    Image near_start(90, 1, PixelOrder::ARGB), far_along(90, 1, PixelOrder::ARGB);
    ASSERT_TRUE(
        imaging::draw(source.surface(), near_start.surface(),
                      raster_test::params({0, 0, 90, 1}, {100, 0, 30, 1}, composite::Copy, level)));
    ASSERT_TRUE(imaging::draw(
        source.surface(), far_along.surface(),
        raster_test::params({0, 0, 90, 1}, {19900, 0, 30, 1}, composite::Copy, level)));
    for (std::int32_t x = 0; x < 90; ++x) {
      int a = number_of(near_start.get(x, 0)) - 100, b = number_of(far_along.get(x, 0)) - 19900;
      EXPECT_LE(std::abs(a - b), 1) << "level " << level << " x " << x;
    }
  }
}

}  // namespace
