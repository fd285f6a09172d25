// Draws whose scratch memory runs out (fault site "imaging.surface") change nothing.
#include <gtest/gtest.h>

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

}  // namespace
