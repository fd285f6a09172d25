// Draws whose scratch memory runs out (fault site "imaging.surface") or whose pixman image
// headers cannot be made ("imaging.pixman.image") change nothing, and answer false for
// arguments they would take.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fault/fault.h"
#include "raster_test_support.hpp"

namespace {

using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;

// A draw that takes every kind of scratch memory: a source copy (it draws into itself), the
// filter's tables and rows, a band and a blend copy (partly covered edges).
bool scratch_hungry_draw(Image &image) {
  auto p = raster_test::params({0.5, 0.5, 5, 5}, {0, 0, 4, 4}, composite::SourceOver,
                               imaging::interpolation::High);
  return imaging::draw(image.surface(), image.surface(), p);
}

TEST(RasterScratch, DrawWhoseScratchMemoryRunsOutChangesNothing) {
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

TEST(RasterScratch, FillWhoseScratchMemoryRunsOutChangesNothing) {
  Image dest(4, 4, PixelOrder::ARGB);
  dest.fill({255, 90, 90, 90});
  qvx_fault_arm("imaging.surface", 1, 1);
  EXPECT_FALSE(imaging::fill_rect(dest.surface(), {0.5, 0.5, 3, 3}, imaging::Color{1, 0, 0, 1},
                                  composite::Copy));
  for (const Px &p : dest.pixels()) EXPECT_EQ(p, (Px{255, 90, 90, 90}));
}

// Through pixman: an image over the destination's region, one over the band, one over the
// source and a solid mask for the fraction; a fill's solid colour. Each header that cannot be
// made fails the draw before it touches the destination.
TEST(RasterScratch, DrawOrFillWithoutAPixmanImageHeaderChangesNothing) {
  imaging::DrawParams draw_params = raster_test::params(
      {1, 1, 4, 4}, {0, 0, 2, 2}, composite::SourceOver, imaging::interpolation::Low);
  draw_params.fraction = 0.5;
  Image source(2, 2, PixelOrder::ARGB);
  source.fill({255, 200, 10, 10});
  const struct {
    const char *what;
    std::function<bool(Image &)> paint;
    bool usable;
  } cases[] = {
      {"draw", [&](Image &i) { return imaging::draw(source.surface(), i.surface(), draw_params); },
       imaging::draw_params_usable(draw_params)},
      {"fill",
       [](Image &i) {
         return imaging::fill_rect(i.surface(), {1, 1, 2, 2}, imaging::Color{0, 0, 1, 1},
                                   composite::SourceOver);
       },
       imaging::fill_args_usable({1, 1, 2, 2}, imaging::Color{0, 0, 1, 1}, composite::SourceOver)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.usable) << "a false answer below can only be a header that was not made";
    Image reference(6, 6, PixelOrder::ARGB);
    reference.fill({255, 90, 90, 90});
    const std::vector<Px> before = reference.pixels();
    ASSERT_TRUE(c.paint(reference));
    const std::vector<Px> after = reference.pixels();
    int failures = 0;
    for (int nth = 1; nth <= 8; ++nth) {
      Image image(6, 6, PixelOrder::ARGB);
      image.fill({255, 90, 90, 90});
      qvx_fault_arm("imaging.pixman.image", nth, 0);
      const bool drawn = c.paint(image);
      qvx_fault_disarm_all();
      EXPECT_EQ(image.pixels(), drawn ? after : before) << "failing header " << nth;
      failures += drawn ? 0 : 1;
    }
    EXPECT_GE(failures, 2) << "the destination's and the source's (or the colour's) at least";
  }
}

}  // namespace
