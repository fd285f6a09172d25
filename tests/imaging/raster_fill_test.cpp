// Filling rectangles with one colour (NSRectFill is the copy operation) and the colour's
// premultiplied bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "raster_test_support.hpp"

namespace {

using imaging::Color;
using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;

// Px lists alpha first, then red, green and blue. This grey is opaque, and its 90s cannot be
// mistaken for the 255 of a white fill or the 0 of a cleared pixel.
const Px kGrey{255, 90, 90, 90};

TEST(RasterFill, WhiteCopyFillsTheRectangleWithOpaque255s) {
  for (PixelOrder order : raster_test::kOrders) {
    Image dest(6, 5, order, 1);
    dest.fill(kGrey);
    ASSERT_TRUE(
        imaging::fill_rect(dest.surface(), {1, 1, 4, 3}, Color{1, 1, 1, 1}, composite::Copy));
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
        // The rectangle is x, y, width, height and ends before x + width: {1, 1, 4, 3} covers
        // columns 1 to 4 and rows 1 to 3, leaving a grey border on all four sides.
        bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
        EXPECT_EQ(dest.get(x, y), inside ? (Px{255, 255, 255, 255}) : kGrey) << x << "," << y;
      }
    }
    EXPECT_TRUE(dest.padding_intact());
  }
}

TEST(RasterFill, ColourIsPremultipliedAndTheOperationApplies) {
  struct Case {
    Color color;
    int operation;
    Px expected;  // over kGrey
  };
  // Color lists red, green, blue, then alpha, unlike Px. {1, 0.5, 0, 0.5} premultiplies to (128,
  // 128, 64, 0); SourceOver adds 90 × 127/255 ≈ 45 of the grey, giving 173, 109 and 45. PlusDarker
  // adds darkness 127 and 165, which passes 255, so the colour stops at 0.
  const Case cases[] = {
      {{1, 0.5, 0, 0.5}, composite::Copy, {128, 128, 64, 0}},
      {{1, 0.5, 0, 0.5}, composite::SourceOver, {255, 173, 109, 45}},
      {{2, -1, 0.5, 1}, composite::Copy, {255, 255, 0, 128}},  // components clamped
      {{0, 0, 0, 1}, composite::DestinationOut, {0, 0, 0, 0}},
      {{0.5, 0.5, 0.5, 1}, composite::PlusDarker, {255, 0, 0, 0}},
      {{0.5, 0.5, 0.5, 1}, composite::PlusLighter, {255, 218, 218, 218}},
      {{1, 1, 1, 1}, composite::Clear, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    Image dest(5, 2, PixelOrder::ARGB);
    dest.fill(kGrey);
    ASSERT_TRUE(imaging::fill_rect(dest.surface(), {0, 0, 5, 2}, c.color, c.operation));
    for (const Px &p : dest.pixels()) {
      EXPECT_TRUE(raster_test::near(p, c.expected, 1))
          << "operation " << c.operation << ": " << testing::PrintToString(p);
    }
  }
}

TEST(RasterFill, PremultipliedPixelBytesInEachOrder) {
  const Color color{1, 0.5, 0, 0.5};
  std::uint32_t argb = imaging::premultiplied_pixel(color, PixelOrder::ARGB);
  std::uint32_t native = imaging::premultiplied_pixel(color, PixelOrder::Native);
  // ARGB is defined by byte order in memory, so the word is checked byte by byte; its integer
  // value would depend on the host. Native is defined by the integer, with alpha in the top byte.
  const auto *a = reinterpret_cast<const std::uint8_t *>(&argb);
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3]}), (std::vector<int>{128, 128, 64, 0}));
  EXPECT_EQ(native, 0x80804000u);
}

TEST(RasterFill, FractionalRectangleCoversEdgesPartly) {
  Image dest(4, 1, PixelOrder::Native);
  // The rectangle spans x 0.75 to 2.75, so pixel 0 is a quarter covered (64) and pixel 2 three
  // quarters (191). Vertically it overshoots the single row on both sides, which counts as full
  // coverage.
  ASSERT_TRUE(imaging::fill_rect(dest.surface(), {0.75, -3, 2, 10}, Color{1, 1, 1, 1},
                                 composite::SourceOver));
  EXPECT_EQ(dest.get(0, 0), (Px{64, 64, 64, 64}));
  EXPECT_EQ(dest.get(1, 0), (Px{255, 255, 255, 255}));
  EXPECT_EQ(dest.get(2, 0), (Px{191, 191, 191, 191}));
  EXPECT_EQ(dest.get(3, 0), (Px{0, 0, 0, 0}));
}

TEST(RasterFill, BadRequestsChangeNothing) {
  Image dest(3, 3, PixelOrder::ARGB);
  dest.fill(kGrey);
  const double nan = std::nan("");
  EXPECT_FALSE(imaging::fill_rect(dest.surface(), {0, 0, 3, 3}, Color{1, 1, 1, 1}, 14));
  EXPECT_FALSE(imaging::fill_rect(dest.surface(), {0, 0, 3, 3}, Color{nan, 1, 1, 1}, 1));
  EXPECT_FALSE(imaging::fill_rect(dest.surface(), {0, 0, 3, 3}, Color{1, 1, 1, nan}, 1));
  EXPECT_FALSE(imaging::fill_rect(dest.surface(), {0, 0, -3, 3}, Color{1, 1, 1, 1}, 1));
  EXPECT_FALSE(imaging::fill_rect(imaging::Surface{}, {0, 0, 3, 3}, Color{1, 1, 1, 1}, 1));
  // A well-formed rectangle that misses the surface is a success that draws nothing, unlike the
  // rejected requests before it.
  EXPECT_TRUE(imaging::fill_rect(dest.surface(), {5, 5, 3, 3}, Color{1, 1, 1, 1}, 1));
  for (const Px &p : dest.pixels()) EXPECT_EQ(p, kGrey);
}

}  // namespace
