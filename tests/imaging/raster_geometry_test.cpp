// Where draws land: the copy operation inside and outside its rectangle, source sub-rectangles,
// fractional destination rectangles, vertical flips, rectangles cut by either surface, padded
// rows in both byte orders, a surface drawn into itself, and rectangles that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster_test_support.hpp"

namespace {

using imaging::FloatRect;
using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;
namespace interpolation = imaging::interpolation;

const Px kRed{255, 255, 0, 0}, kGreen{255, 0, 255, 0}, kBlue{255, 0, 0, 255},
    kWhite{255, 255, 255, 255}, kGrey{255, 90, 90, 90}, kClear{0, 0, 0, 0};

// Writes from column 0 rightwards and leaves the rest of the row alone. The list's length is not
// compared with the image's width, so callers keep it within the row.
void set_row(Image &image, std::int32_t y, std::initializer_list<Px> pixels) {
  std::int32_t x = 0;
  for (const Px &p : pixels) image.set(x++, y, p);
}

TEST(RasterGeometry, CopyReplacesInsideTheRectangleOnly) {
  Image source(2, 2, PixelOrder::ARGB), dest(4, 4, PixelOrder::ARGB);  // source all clear
  dest.fill(kGrey);
  // The helper takes the destination rectangle first and the source rectangle second. Swapping
  // them still compiles, since both have the same type.
  ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(),
                            raster_test::params({1, 1, 2, 2}, {0, 0, 2, 2}, composite::Copy)));
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(dest.get(x, y), inside ? kClear : kGrey) << x << "," << y;
    }
  }
}

// The source rectangle selects only green and blue, with red just to its left and white just to
// its right. A filter that sampled past the rectangle instead of stopping at its edge would mix
// those neighbours in.
TEST(RasterGeometry, SourceSubRectangleAndNoBleedFromItsNeighbours) {
  Image source(4, 1, PixelOrder::Native);
  set_row(source, 0, {kRed, kGreen, kBlue, kWhite});
  for (int level : {interpolation::None, interpolation::Low, interpolation::High}) {
    Image same(2, 1, PixelOrder::ARGB), wide(8, 1, PixelOrder::ARGB);
    ASSERT_TRUE(
        imaging::draw(source.surface(), same.surface(),
                      raster_test::params({0, 0, 2, 1}, {1, 0, 2, 1}, composite::Copy, level)));
    EXPECT_TRUE(raster_test::near(same.get(0, 0), kGreen, 1)) << level;
    EXPECT_TRUE(raster_test::near(same.get(1, 0), kBlue, 1)) << level;
    // Stretched four times: the ends are pure green and pure blue, never red or white.
    ASSERT_TRUE(
        imaging::draw(source.surface(), wide.surface(),
                      raster_test::params({0, 0, 8, 1}, {1, 0, 2, 1}, composite::Copy, level)));
    for (std::int32_t x = 0; x < 8; ++x) {
      Px p = wide.get(x, 0);
      // Red and white both have 255 in the red channel while green and blue have 0, so this one
      // channel exposes a leak from either side.
      EXPECT_LE(p.r, 1) << "level " << level << " x " << x;
      EXPECT_EQ(p.a, 255);
    }
    EXPECT_TRUE(raster_test::near(wide.get(0, 0), kGreen, 1)) << level;
    EXPECT_TRUE(raster_test::near(wide.get(7, 0), kBlue, 1)) << level;
  }
}

TEST(RasterGeometry, FractionalDestinationBlendsEdgePixelsByCoverage) {
  struct Case {
    int operation;
    Px source, background;
    Px expected[4];
  };
  // One pixel stretched over x 0.5 .. 2.5: the edge pixels are half covered.
  const Case cases[] = {
      {composite::Copy,
       kWhite,
       kClear,
       {{128, 128, 128, 128}, kWhite, {128, 128, 128, 128}, kClear}},
      {composite::SourceOver,
       kWhite,
       {255, 0, 0, 0},
       {{255, 128, 128, 128}, kWhite, {255, 128, 128, 128}, {255, 0, 0, 0}}},
      {composite::PlusDarker,
       {255, 100, 100, 100},
       kWhite,
       {{255, 177, 177, 177}, {255, 100, 100, 100}, {255, 177, 177, 177}, kWhite}},
  };
  // An edge pixel ends as coverage × result + (1 − coverage) × background. For PlusDarker the full
  // result is 100 over white, so a half-covered pixel is (100 + 255) / 2 ≈ 177. The one-pixel
  // source gives no level anything to blend, so None and High must agree.
  for (const Case &c : cases) {
    for (int level : {interpolation::None, interpolation::High}) {
      Image source(1, 1, PixelOrder::ARGB), dest(4, 1, PixelOrder::Native);
      source.fill(c.source);
      dest.fill(c.background);
      ASSERT_TRUE(
          imaging::draw(source.surface(), dest.surface(),
                        raster_test::params({0.5, 0, 2, 1}, {0, 0, 1, 1}, c.operation, level)));
      for (std::int32_t x = 0; x < 4; ++x) {
        EXPECT_TRUE(raster_test::near(dest.get(x, 0), c.expected[x], 1))
            << "operation " << c.operation << " x " << x << ": "
            << testing::PrintToString(dest.get(x, 0));
      }
    }
  }
}

TEST(RasterGeometry, CopyOfClearSourceHalfClearsHalfCoveredPixels) {
  // Copy changes pixels under a transparent source too, so a quarter-covered corner keeps
  // three quarters of its old value.
  Image source(1, 1, PixelOrder::ARGB), dest(3, 3, PixelOrder::ARGB);
  dest.fill(kWhite);
  ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(),
                            raster_test::params({0.5, 0.5, 2, 2}, {0, 0, 1, 1}, composite::Copy)));
  EXPECT_EQ(dest.get(0, 0), (Px{191, 191, 191, 191}));
  // The top middle pixel is covered fully across but only half down, so it keeps half of 255,
  // while the corners are covered 0.5 × 0.5.
  EXPECT_EQ(dest.get(1, 0), (Px{127, 127, 127, 127}));
  EXPECT_EQ(dest.get(1, 1), kClear);
  EXPECT_EQ(dest.get(2, 2), (Px{191, 191, 191, 191}));
}

TEST(RasterGeometry, FlipTurnsTheSourceRectangleUpsideDown) {
  Image source(1, 4, PixelOrder::ARGB);
  // The bracketed list is an array compound literal, a compiler extension in C++, indexed by row:
  // red at the top, then green, blue and white.
  for (std::int32_t y = 0; y < 4; ++y) source.set(0, y, (Px[]){kRed, kGreen, kBlue, kWhite}[y]);
  for (int level : {interpolation::None, interpolation::Low, interpolation::High}) {
    Image whole(1, 4, PixelOrder::Native), part(1, 2, PixelOrder::Native);
    auto p = raster_test::params({0, 0, 1, 4}, {0, 0, 1, 4}, composite::Copy, level);
    p.flip_source = true;
    ASSERT_TRUE(imaging::draw(source.surface(), whole.surface(), p));
    const Px flipped[] = {kWhite, kBlue, kGreen, kRed};
    for (std::int32_t y = 0; y < 4; ++y) {
      EXPECT_TRUE(raster_test::near(whole.get(0, y), flipped[y], 1)) << level << " row " << y;
    }
    // Only source rows 1 and 2, green and blue, are used here, and they swap places within their
    // own rectangle. Rebuilding the parameters drops the earlier flag, so flip_source has to be
    // set again.
    p = raster_test::params({0, 0, 1, 2}, {0, 1, 1, 2}, composite::Copy, level);
    p.flip_source = true;
    ASSERT_TRUE(imaging::draw(source.surface(), part.surface(), p));
    EXPECT_TRUE(raster_test::near(part.get(0, 0), kBlue, 1)) << level;
    EXPECT_TRUE(raster_test::near(part.get(0, 1), kGreen, 1)) << level;
  }
}

TEST(RasterGeometry, FlipWhileScaling) {
  Image source(1, 2, PixelOrder::Native);
  source.set(0, 0, kRed);
  source.set(0, 1, kBlue);
  for (int level : {interpolation::None, interpolation::Low, interpolation::High}) {
    Image dest(1, 6, PixelOrder::ARGB);
    auto p = raster_test::params({0, 0, 1, 6}, {0, 0, 1, 2}, composite::Copy, level);
    p.flip_source = true;
    ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
    EXPECT_TRUE(raster_test::near(dest.get(0, 0), kBlue, 1)) << level;
    EXPECT_TRUE(raster_test::near(dest.get(0, 5), kRed, 1)) << level;
    // Blue moves to the top, so the blue channel may only fall or stay level going down. Checking
    // the direction rather than exact values lets the same test hold for a hard step and for a
    // smooth blend, yet still catches a ripple.
    for (std::int32_t y = 1; y < 6; ++y) EXPECT_LE(dest.get(0, y).b, dest.get(0, y - 1).b) << level;
  }
}

TEST(RasterGeometry, FlipKeepsTheCutSideRight) {
  // The source rectangle runs two rows past the source's bottom; flipped, those rows would be
  // at the top of the destination, so the top rows stay as they were.
  Image source(1, 2, PixelOrder::ARGB), dest(1, 4, PixelOrder::ARGB);
  source.set(0, 0, kRed);
  source.set(0, 1, kGreen);
  dest.fill(kGrey);
  // Flipping sends source row y to destination row 3 − y, so red in row 0 lands in row 3 and green
  // in row 1 lands in row 2. Cutting the rectangle without regard to the flip would leave the
  // picture in the top two rows instead.
  auto p = raster_test::params({0, 0, 1, 4}, {0, 0, 1, 4}, composite::Copy);
  p.flip_source = true;
  ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
  EXPECT_EQ(dest.get(0, 0), kGrey);
  EXPECT_EQ(dest.get(0, 1), kGrey);
  EXPECT_EQ(dest.get(0, 2), kGreen);
  EXPECT_EQ(dest.get(0, 3), kRed);
}

TEST(RasterGeometry, RectanglesAreCutToBothSurfaces) {
  Image source(3, 3, PixelOrder::ARGB);
  for (std::int32_t y = 0; y < 3; ++y) {
    // Red holds ten times the column and green ten times the row, so a pixel in the result tells
    // which source pixel it came from.
    for (std::int32_t x = 0; x < 3; ++x) source.set(x, y, {255, 10 * x, 10 * y, 0});
  }
  // The source rectangle starts two pixels left of the source: nothing lands on the first two
  // destination columns.
  Image dest(5, 3, PixelOrder::ARGB);
  dest.fill(kGrey);
  // Both rectangles are 5 wide, so cutting must not change the scale: destination column x shows
  // source column x − 2. Columns 0 and 1 have no source and stay grey, even though Copy would
  // clear them under a transparent source.
  ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(),
                            raster_test::params({0, 0, 5, 3}, {-2, 0, 5, 3}, composite::Copy)));
  for (std::int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(dest.get(0, y), kGrey);
    EXPECT_EQ(dest.get(1, y), kGrey);
    for (std::int32_t x = 2; x < 5; ++x)
      EXPECT_EQ(dest.get(x, y), (Px{255, 10 * (x - 2), 10 * y, 0}));
  }
  // The destination rectangle starts one pixel above and left of the destination.
  Image small(2, 2, PixelOrder::Native);
  // Destination pixel (x, y) shows source pixel (x + 1, y + 1), so the corner (0, 0) reads (10,
  // 10). Cutting the destination has to move the source start by the same amount.
  ASSERT_TRUE(imaging::draw(source.surface(), small.surface(),
                            raster_test::params({-1, -1, 3, 3}, {0, 0, 3, 3}, composite::Copy)));
  EXPECT_EQ(small.get(0, 0), (Px{255, 10, 10, 0}));
  EXPECT_EQ(small.get(1, 1), (Px{255, 20, 20, 0}));
}

TEST(RasterGeometry, PaddedRowsInEveryPairOfByteOrders) {
  // A small pattern scaled up: every pair of orders gives the same pixels and no padding byte
  // is written.
  for (int level : {interpolation::None, interpolation::Low, interpolation::High}) {
    // Declared inside the level loop because levels may differ from one another; only the byte
    // orders within one level must agree.
    std::vector<Px> reference;
    for (auto source_order : raster_test::kOrders) {
      for (auto dest_order : raster_test::kOrders) {
        Image source(5, 3, source_order, 3), dest(7, 4, dest_order, 2);
        for (std::int32_t y = 0; y < 3; ++y) {
          for (std::int32_t x = 0; x < 5; ++x) {
            // Each colour stays at or below the alpha of 200, as premultiplied pixels require: the
            // largest values are 160, 120 and 200. The three channels follow different patterns,
            // so swapped bytes would show.
            source.set(x, y, {200, 40 * x, 60 * y, 200 - 30 * x});
          }
        }
        ASSERT_TRUE(imaging::draw(
            source.surface(), dest.surface(),
            raster_test::params({0.25, 0, 6.5, 4}, {0, 0, 5, 3}, composite::SourceOver, level)));
        EXPECT_TRUE(source.padding_intact());
        EXPECT_TRUE(dest.padding_intact()) << level;
        std::vector<Px> got = dest.pixels();
        // The first pair of orders becomes the reference and is compared with itself; the later
        // pairs are compared with it.
        if (reference.empty()) reference = got;
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_TRUE(raster_test::near(got[i], reference[i], 1)) << "level " << level << " " << i;
        }
      }
    }
    // Without this check, draws that all left the destination clear would agree with each other
    // and pass.
    EXPECT_NE(reference[0].a, 0);
  }
}

TEST(RasterGeometry, SurfaceDrawnIntoItselfReadsItsPixelsAsTheyWere) {
  Image image(4, 1, PixelOrder::ARGB);
  set_row(image, 0, {kRed, kGreen, kBlue, kWhite});
  // Shifts the first three pixels right by one within the same memory. Copying left to right
  // without keeping the old pixels would read back what was just written and smear red across the
  // row.
  ASSERT_TRUE(imaging::draw(image.surface(), image.surface(),
                            raster_test::params({1, 0, 3, 1}, {0, 0, 3, 1}, composite::Copy)));
  EXPECT_EQ(image.pixels(), (std::vector<Px>{kRed, kRed, kGreen, kBlue}));
}

TEST(RasterGeometry, UnusableRectanglesDrawNothing) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // Besides zero, negative, NaN and infinite values, the last two have finite fields whose far
  // edge is not finite: 1e308 + 1e308 exceeds the largest double. Testing the fields alone would
  // let {1e308, 0, 1e308, 2} through.
  const FloatRect bad[] = {
      {0, 0, 0, 2},   {0, 0, 2, 0},   {0, 0, -1, 2},        {0, 0, 2, -3},          {nan, 0, 2, 2},
      {0, nan, 2, 2}, {0, 0, nan, 2}, {0, 0, 2, nan},       {inf, 0, 2, 2},         {0, -inf, 2, 2},
      {0, 0, inf, 2}, {0, 0, 2, inf}, {1e308, 0, 1e308, 2}, {0, -1e308, 2, -1e308},
  };
  Image source(2, 2, PixelOrder::ARGB), dest(2, 2, PixelOrder::ARGB);
  source.fill(kRed);
  dest.fill(kGrey);
  for (const FloatRect &r : bad) {
    for (bool as_destination : {true, false}) {
      FloatRect good{0, 0, 2, 2};
      // Each bad rectangle is tried on both sides with a good one opposite, so a failure can come
      // only from the bad one.
      auto p = raster_test::params(as_destination ? r : good, as_destination ? good : r,
                                   composite::Copy, interpolation::High);
      EXPECT_FALSE(imaging::draw(source.surface(), dest.surface(), p))
          << r.x << " " << r.y << " " << r.width << " " << r.height;
      for (const Px &px : dest.pixels()) EXPECT_EQ(px, kGrey);
    }
  }
}

TEST(RasterGeometry, RectanglesThatMissDrawNothingAndSucceed) {
  Image source(2, 2, PixelOrder::ARGB), dest(4, 4, PixelOrder::ARGB);
  source.fill(kRed);
  dest.fill(kGrey);
  // These rectangles are well formed, so the draw reports success, unlike the unusable ones above.
  // The sliver covers a thousandth of a pixel, which changes a channel by far less than half a
  // step and rounds away.
  const imaging::DrawParams misses[] = {
      raster_test::params({10, 10, 2, 2}, {0, 0, 2, 2}, composite::Copy),    // off the destination
      raster_test::params({0, 0, 2, 2}, {5, 5, 2, 2}, composite::Copy),      // off the source
      raster_test::params({0, 0, 0.001, 2}, {0, 0, 2, 2}, composite::Copy),  // a sliver
  };
  for (const auto &p : misses) {
    EXPECT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
    for (const Px &px : dest.pixels()) EXPECT_EQ(px, kGrey);
  }
}

TEST(RasterGeometry, HugeRectanglesAreCutWithoutOverflow) {
  Image source(2, 2, PixelOrder::ARGB);
  set_row(source, 0, {kRed, kGreen});
  set_row(source, 1, {kBlue, kWhite});
  for (int level : {interpolation::None, interpolation::Low, interpolation::High}) {
    // The destination shows a tiny corner of the source's top-left pixel.
    Image dest(3, 3, PixelOrder::Native);
    // Each source pixel becomes 5e29 destination pixels wide, so the three visible columns span
    // about 6e-30 of a source pixel and every level must give plain red. A value of 1e30 fits no
    // 32-bit coordinate, and converting it to one is undefined in C++, so the cut has to come
    // first.
    ASSERT_TRUE(imaging::draw(
        source.surface(), dest.surface(),
        raster_test::params({0, 0, 1e30, 1e30}, {0, 0, 2, 2}, composite::Copy, level)));
    for (const Px &px : dest.pixels()) EXPECT_TRUE(raster_test::near(px, kRed, 1)) << level;
    // The whole source squeezed below a millionth of a pixel leaves nothing to see.
    Image tiny(3, 3, PixelOrder::Native);
    tiny.fill(kGrey);
    // The source fills 2 of the rectangle's 2e30 units, so it shrinks to about 1e-37 of a pixel.
    // That is still a valid request and reports success.
    ASSERT_TRUE(imaging::draw(source.surface(), tiny.surface(),
                              raster_test::params({1, 1, 1e-7, 1e-7}, {-1e30, -1e30, 2e30, 2e30},
                                                  composite::Copy, level)));
    for (const Px &px : tiny.pixels()) EXPECT_EQ(px, kGrey);
  }
}

TEST(RasterGeometry, BadSurfacesAndLevelsDrawNothing) {
  Image source(2, 2, PixelOrder::ARGB), dest(2, 2, PixelOrder::ARGB);
  // A default-constructed surface is refused as the source and as the destination.
  const imaging::Surface empty;
  auto p = raster_test::params({0, 0, 2, 2}, {0, 0, 2, 2}, composite::Copy);
  EXPECT_FALSE(imaging::draw(empty, dest.surface(), p));
  EXPECT_FALSE(imaging::draw(source.surface(), empty, p));
  for (int level : {-1, 5}) {
    p.interpolation = level;
    EXPECT_FALSE(imaging::draw(source.surface(), dest.surface(), p)) << level;
  }
  // Only the level differs from the failed calls, so success here shows that the level alone
  // caused those failures.
  p.interpolation = interpolation::Medium;
  EXPECT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
}

}  // namespace
