// Every compositing operation on a table of premultiplied pixel pairs, in both byte orders, and
// the fraction that scales the source before the operation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster_test_support.hpp"

namespace {

using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;

// Source and destination of each column of the fixture: opaque red over opaque blue, half
// transparent green over an opaque colour, two translucent pixels, a transparent source, a
// transparent destination.
const Px kSources[] = {
    {255, 255, 0, 0}, {128, 0, 128, 0}, {200, 100, 50, 200}, {0, 0, 0, 0}, {255, 200, 200, 200}};
// Entry i pairs with entry i of kSources and with expected[i] of each operation, so the three
// lists must be changed together. Colours never exceed their alpha, as premultiplied pixels
// require.
const Px kDestinations[] = {
    {255, 0, 0, 255}, {255, 200, 100, 50}, {100, 20, 100, 60}, {128, 64, 32, 16}, {0, 0, 0, 0}};

struct OperationCase {
  int operation;
  Px expected[5];
};

// In column 2, SourceOver keeps 1 − 200/255 of the destination: red is 100 + 20 × 0.216 ≈ 104.
// PlusDarker caps alpha at 255 and subtracts both darknesses: for red, 255 − (200 − 100) − (100 −
// 20) = 75. XOR's alpha of 144 is 122 + 22 with each term rounded first, while the exact sum is
// 143.1; such differences are why comparisons allow one step. Highlight expects the same values as
// SourceOver.
const OperationCase kCases[] = {
    {composite::Clear, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {composite::Copy,
     {{255, 255, 0, 0}, {128, 0, 128, 0}, {200, 100, 50, 200}, {0, 0, 0, 0}, {255, 200, 200, 200}}},
    {composite::SourceOver,
     {{255, 255, 0, 0},
      {255, 100, 178, 25},
      {222, 104, 72, 213},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
    {composite::SourceIn,
     {{255, 255, 0, 0}, {128, 0, 128, 0}, {78, 39, 20, 78}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {composite::SourceOut,
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {122, 61, 30, 122}, {0, 0, 0, 0}, {255, 200, 200, 200}}},
    {composite::SourceAtop,
     {{255, 255, 0, 0}, {255, 100, 178, 25}, {100, 43, 42, 91}, {128, 64, 32, 16}, {0, 0, 0, 0}}},
    {composite::DestinationOver,
     {{255, 0, 0, 255},
      {255, 200, 100, 50},
      {222, 81, 130, 182},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
    {composite::DestinationIn,
     {{255, 0, 0, 255}, {128, 100, 50, 25}, {78, 16, 78, 47}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {composite::DestinationOut,
     {{0, 0, 0, 0}, {127, 100, 50, 25}, {22, 4, 22, 13}, {128, 64, 32, 16}, {0, 0, 0, 0}}},
    {composite::DestinationAtop,
     {{255, 0, 0, 255},
      {128, 100, 50, 25},
      {200, 77, 108, 169},
      {0, 0, 0, 0},
      {255, 200, 200, 200}}},
    {composite::XOR,
     {{0, 0, 0, 0},
      {127, 100, 50, 25},
      {144, 65, 52, 135},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
    // Darkness adds up: red's missing green and blue and blue's missing red and green leave black.
    {composite::PlusDarker,
     {{255, 0, 0, 0},
      {255, 72, 100, 0},
      {255, 75, 105, 215},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
    {composite::Highlight,
     {{255, 255, 0, 0},
      {255, 100, 178, 25},
      {222, 104, 72, 213},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
    {composite::PlusLighter,
     {{255, 255, 0, 255},
      {255, 200, 228, 50},
      {255, 120, 150, 255},
      {128, 64, 32, 16},
      {255, 200, 200, 200}}},
};

// Draws one source pixel over one destination pixel per column and returns the results. The
// fixture repeats the five columns so that vector loops and their scalar tails both run.
std::vector<Px> composite_columns(int operation, imaging::PixelOrder source_order,
                                  imaging::PixelOrder dest_order, double fraction = 1.0,
                                  bool *drawn = nullptr) {
  // Fifteen pixels is not a multiple of 2, 4, 8 or 16, so a loop working in such groups always has
  // pixels left over.
  constexpr int kRepeats = 3;
  Image source(5 * kRepeats, 1, source_order), dest(5 * kRepeats, 1, dest_order);
  for (int i = 0; i < 5 * kRepeats; ++i) {
    source.set(i, 0, kSources[i % 5]);
    dest.set(i, 0, kDestinations[i % 5]);
  }
  // Equal rectangles at the same origin pair each source pixel with the destination pixel of the
  // same index, so nothing is resampled and only the operation shapes the result.
  auto p = raster_test::params({0, 0, 5 * kRepeats, 1}, {0, 0, 5 * kRepeats, 1}, operation);
  p.fraction = fraction;
  bool ok = imaging::draw(source.surface(), dest.surface(), p);
  // The pixels are returned even when the draw fails, so callers can check that the destination
  // was left alone.
  if (drawn != nullptr) *drawn = ok;
  return dest.pixels();
}

TEST(RasterOperation, EachOperationOnThePixelTable) {
  for (const OperationCase &c : kCases) {
    for (auto source_order : raster_test::kOrders) {
      for (auto dest_order : raster_test::kOrders) {
        bool drawn = false;
        std::vector<Px> got = composite_columns(c.operation, source_order, dest_order, 1.0, &drawn);
        EXPECT_TRUE(drawn) << "operation " << c.operation;
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_TRUE(raster_test::near(got[i], c.expected[i % 5], 1))
              << "operation " << c.operation << " column " << i << ": got "
              << testing::PrintToString(got[i]) << ", expected "
              << testing::PrintToString(c.expected[i % 5]);
        }
      }
    }
  }
}

TEST(RasterOperation, NumbersOutsideTheTableDrawNothing) {
  for (int operation : {-1, 14, 100}) {
    // Starts as true, the opposite of the expected answer, so the check passes only if the helper
    // really stored a failure.
    bool drawn = true;
    std::vector<Px> got = composite_columns(operation, imaging::PixelOrder::ARGB,
                                            imaging::PixelOrder::ARGB, 1.0, &drawn);
    EXPECT_FALSE(drawn) << operation;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], kDestinations[i % 5]);
  }
}

// Opaque (200, 100, 0) at fraction f over opaque blue, and copied.
struct FractionCase {
  double fraction;
  Px over;  // SourceOver onto blue
  Px copy;  // Copy
};

TEST(RasterOperation, FractionScalesTheSourceAndIsClamped) {
  const double inf = std::numeric_limits<double>::infinity();
  // At 0.5 the source becomes (128, 100, 50, 0), and blue keeps 255 × 127/255 = 127 beneath it.
  // Fractions above 1, infinity included, act as 1 and negative ones as 0. At 0, Copy still clears
  // the destination, so a zero fraction must not be treated as nothing to draw.
  const FractionCase cases[] = {
      {1.0, {255, 200, 100, 0}, {255, 200, 100, 0}}, {0.5, {255, 100, 50, 127}, {128, 100, 50, 0}},
      {0.0, {255, 0, 0, 255}, {0, 0, 0, 0}},         {2.5, {255, 200, 100, 0}, {255, 200, 100, 0}},
      {inf, {255, 200, 100, 0}, {255, 200, 100, 0}}, {-0.5, {255, 0, 0, 255}, {0, 0, 0, 0}},
  };
  for (const FractionCase &c : cases) {
    for (int interpolation : {imaging::interpolation::None, imaging::interpolation::High}) {
      for (auto [operation, expected] :
           {std::pair{composite::SourceOver, c.over}, std::pair{composite::Copy, c.copy}}) {
        // Both images are rebuilt for every combination, because a second draw onto the same
        // destination would start from the previous result.
        Image source(2, 1, imaging::PixelOrder::Native), dest(2, 1, imaging::PixelOrder::ARGB);
        source.fill({255, 200, 100, 0});
        dest.fill({255, 0, 0, 255});
        auto p = raster_test::params({0, 0, 2, 1}, {0, 0, 2, 1}, operation, interpolation);
        p.fraction = c.fraction;
        ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
        EXPECT_TRUE(raster_test::near(dest.get(1, 0), expected, 1))
            << "fraction " << c.fraction << " operation " << operation << " interpolation "
            << interpolation << ": " << testing::PrintToString(dest.get(1, 0));
      }
    }
  }
}

TEST(RasterOperation, NaNFractionDrawsNothing) {
  // Comparisons with NaN are false, so an ordinary clamp may pass it through; it has to be
  // rejected on its own. Copy makes a mistake visible: treating NaN as 0 would clear the pixels,
  // and treating it as 1 would replace them.
  std::vector<Px> got = composite_columns(composite::Copy, imaging::PixelOrder::ARGB,
                                          imaging::PixelOrder::Native, std::nan(""));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], kDestinations[i % 5]);
}

TEST(RasterOperation, PlusDarkerTakesTheFraction) {
  // Half of opaque black is (128, 0, 0, 0); with opaque white: alpha 255, darkness 128.
  Image source(1, 1, imaging::PixelOrder::ARGB), dest(1, 1, imaging::PixelOrder::ARGB);
  source.fill({255, 0, 0, 0});
  dest.fill({255, 255, 255, 255});
  auto p = raster_test::params({0, 0, 1, 1}, {0, 0, 1, 1}, composite::PlusDarker);
  p.fraction = 0.5;
  ASSERT_TRUE(imaging::draw(source.surface(), dest.surface(), p));
  // 255 − 128 leaves 127 in each colour. Were the fraction ignored, the full darkness of 255 would
  // give black.
  EXPECT_EQ(dest.get(0, 0), (Px{255, 127, 127, 127}));
}

}  // namespace
