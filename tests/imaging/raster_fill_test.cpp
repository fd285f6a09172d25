// Filling rectangles with one colour (NSRectFill is the copy operation), the colour's
// premultiplied bytes, and draws whose scratch memory runs out.
#include <gtest/gtest.h>

#include <cmath>

#include "fault/fault.h"
#include "raster_test_support.hpp"

namespace {

using imaging::Color;
using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;

const Px kGrey{255, 90, 90, 90};

TEST(RasterFill, WhiteCopyFillsTheRectangleWithOpaque255s) {
  for (PixelOrder order : raster_test::kOrders) {
    Image dest(6, 5, order, 1);
    dest.fill(kGrey);
    ASSERT_TRUE(
        imaging::fill_rect(dest.surface(), {1, 1, 4, 3}, Color{1, 1, 1, 1}, composite::Copy));
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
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
  const auto *a = reinterpret_cast<const std::uint8_t *>(&argb);
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3]}), (std::vector<int>{128, 128, 64, 0}));
  EXPECT_EQ(native, 0x80804000u);
}

TEST(RasterFill, FractionalRectangleCoversEdgesPartly) {
  Image dest(4, 1, PixelOrder::Native);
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
  EXPECT_TRUE(imaging::fill_rect(dest.surface(), {5, 5, 3, 3}, Color{1, 1, 1, 1}, 1));
  for (const Px &p : dest.pixels()) EXPECT_EQ(p, kGrey);
}

// A draw that takes every kind of scratch memory: a source copy (it draws into itself), the
// filter's tables and rows, a band and a blend copy (partly covered edges).
bool scratch_hungry_draw(Image &image) {
  auto p = raster_test::params({0.5, 0.5, 5, 5}, {0, 0, 4, 4}, composite::SourceOver,
                               imaging::interpolation::High);
  return imaging::draw(image.surface(), image.surface(), p);
}

TEST(RasterFill, DrawWhoseScratchMemoryRunsOutChangesNothing) {
  Image reference(6, 6, PixelOrder::ARGB);
  for (std::int32_t i = 0; i < 36; ++i) reference.set(i % 6, i / 6, {200, 7 * i % 200, 50, 100});
  const std::vector<Px> before = reference.pixels();
  ASSERT_TRUE(scratch_hungry_draw(reference));
  const std::vector<Px> after = reference.pixels();
  ASSERT_NE(after, before);
  int failures = 0;
  for (int nth = 1; nth <= 12; ++nth) {
    Image image(6, 6, PixelOrder::ARGB);
    for (std::int32_t i = 0; i < 36; ++i) image.set(i % 6, i / 6, before[i]);
    qvx_fault_arm("imaging.surface", nth, 0);
    const bool drawn = scratch_hungry_draw(image);
    qvx_fault_disarm_all();
    EXPECT_EQ(image.pixels(), drawn ? after : before) << "failing allocation " << nth;
    failures += drawn ? 0 : 1;
  }
  EXPECT_GE(failures, 6);  // every scratch array above is asked for
}

}  // namespace
