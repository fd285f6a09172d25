// Drawing a bitmap that carries a colour profile: the pixels the draw puts down are converted
// into sRGB as lcms2 converts them, after any resampling; sRGB-tagged and untagged bitmaps draw
// alike.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/color_profile.hpp"
#include "raster_test_support.hpp"
#include "test_profiles.hpp"

namespace {

using imaging::Bitmap;
using imaging::ColorModel;
using qvxtest::TestProfile;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;
namespace interpolation = imaging::interpolation;

// 8-bit RGB or RGBA with colours across the cube and, with alpha, opaque and translucent pixels.
Bitmap colourful(bool alpha) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, 24, 16, 8, alpha ? 4 : 3, alpha, ColorModel::RGB));
  for (std::int32_t y = 0; y < b.height; ++y) {
    for (std::int32_t x = 0; x < b.width; ++x) {
      // The step is 3 or 4 bytes per pixel, matching the sample count passed to allocate, so the
      // same loop fills both layouts.
      std::uint8_t *p = b.row(y) + x * b.samples_per_pixel;
      p[0] = std::uint8_t(x * 11);
      p[1] = std::uint8_t(y * 17);
      // Red peaks at 23 * 11 = 253 and green at 15 * 17 = 255, but blue wraps: the last pixel
      // gives 38 * 7 = 266, stored as 10.
      p[2] = std::uint8_t((x + y) * 7);
      // Opaque and translucent pixels alternate like a checkerboard, so resampling mixes different
      // alphas. Translucent values run from 120 to 235 and so never meet 0 or 255.
      if (alpha) p[3] = (x + y) % 2 == 0 ? 255 : std::uint8_t(120 + x * 5);
    }
  }
  return b;
}

imaging::ProfileRef profile(TestProfile which, ColorModel model = ColorModel::RGB) {
  const std::vector<std::uint8_t> bytes = qvxtest::ProfileBytes(which);
  return imaging::profile_from_bytes(bytes.data(), bytes.size(), model);
}

// `untagged`'s pixels with their colour converted by lcms2 itself (colour undone from alpha,
// converted, multiplied back); a grey profile converts the grey the pixels repeat.
std::vector<Px> converted(const std::vector<Px> &untagged, TestProfile which, int channels = 3) {
  std::vector<std::uint8_t> samples;
  for (const Px &p : untagged) {
    const int colours[3] = {p.r, p.g, p.b};
    // With one channel only red is read, which is enough because a drawn grey has red, green and
    // blue equal.
    for (int i = 0; i < channels; ++i) {
      // Undoes the alpha multiplication, rounding to nearest: colour 60 at alpha 120 becomes
      // (15300 + 60) / 120 = 128. Alpha 0 has no colour to recover and would divide by zero, so it
      // gives 0. A colour no larger than its alpha stays within 255.
      samples.push_back(std::uint8_t(p.a == 0 ? 0 : (colours[i] * 255 + p.a / 2) / p.a));
    }
  }
  // The result has three samples per pixel even for one-channel input, hence the i * 3 indexing
  // below.
  const std::vector<std::uint8_t> srgb = qvxtest::ConvertedToSrgb(which, samples, channels);
  std::vector<Px> out;
  for (std::size_t i = 0; i < untagged.size(); ++i) {
    const int a = untagged[i].a;
    // The + 127 rounds to nearest: 128 at alpha 120 goes back to (15360 + 127) / 255 = 60. Alpha
    // 255 returns the colour unchanged, and alpha 0 gives 0 whatever the conversion made of it, so
    // pixels the draw left transparent still compare equal.
    auto times_alpha = [a](int c) { return (c * a + 127) / 255; };
    out.push_back(
        {a, times_alpha(srgb[i * 3]), times_alpha(srgb[i * 3 + 1]), times_alpha(srgb[i * 3 + 2])});
  }
  return out;
}

// Each case is drawn twice with the same parameters. The untagged drawing supplies pixels already
// resampled and faded, and converting those gives the expectation, so a draw that converted before
// filtering could differ from it.
TEST(RasterColor, TaggedPixelsAreDrawnAsLcmsConvertsThem) {
  const struct Case {
    const char *name;
    imaging::FloatRect destination, source;
    // The defaults let a row name only what it changes; just the last one sets a fraction.
    int interpolation = interpolation::Default;
    double fraction = 1.0;
  } cases[] = {
      {"unscaled", {0, 0, 24, 16}, {0, 0, 24, 16}},
      {"shifted part", {3, 2, 10, 9}, {5, 4, 10, 9}},
      {"reduced", {0, 0, 11, 7}, {0, 0, 24, 16}},
      {"reduced, nearest", {0, 0, 12, 8}, {0, 0, 24, 16}, interpolation::None},
      {"reduced, high quality", {0, 0, 9, 6}, {0, 0, 24, 16}, interpolation::High},
      {"enlarged", {0, 0, 24, 16}, {4, 4, 9, 7}},
      {"faded", {0, 0, 24, 16}, {0, 0, 24, 16}, interpolation::Default, 0.6},
  };
  for (bool alpha : {false, true}) {
    for (TestProfile which : {TestProfile::SwappedRedGreen, TestProfile::AdobeRgb}) {
      const Bitmap plain = colourful(alpha);
      Bitmap tagged = plain;
      tagged.profile = profile(which);
      // Without a profile the second draw would have nothing to convert, so the test stops here.
      ASSERT_NE(tagged.profile, nullptr);
      for (const auto &c : cases) {
        for (imaging::PixelOrder order : raster_test::kOrders) {
          SCOPED_TRACE(testing::Message() << c.name << ", alpha " << alpha << ", profile "
                                          << int(which) << ", order " << int(order));
          imaging::DrawParams p =
              raster_test::params(c.destination, c.source, composite::Copy, c.interpolation);
          p.fraction = c.fraction;
          Image untagged(24, 16, order), drawn(24, 16, order);
          ASSERT_TRUE(imaging::draw_bitmap(plain, untagged.surface(), p));
          ASSERT_TRUE(imaging::draw_bitmap(tagged, drawn.surface(), p));
          const std::vector<Px> expected = converted(untagged.pixels(), which);
          const std::vector<Px> actual = drawn.pixels();
          // The loop below indexes both vectors with one counter, so their lengths must agree
          // first.
          ASSERT_EQ(actual.size(), expected.size());
          // Stops after three mismatches per drawing, so a wrong conversion does not report all
          // 384 pixels for each combination.
          int faults = 0;
          for (std::size_t i = 0; i < actual.size() && faults < 3; ++i) {
            // Translucent pixels round twice (alpha undone, then applied) in lcms2 too.
            const int tolerance = actual[i].a == 255 ? 1 : 2;
            if (!raster_test::near(actual[i], expected[i], tolerance)) {
              ++faults;
              ADD_FAILURE() << "pixel " << i << ": " << testing::PrintToString(actual[i])
                            << " expected " << testing::PrintToString(expected[i]);
            }
          }
        }
      }
    }
  }
}

TEST(RasterColor, GreyPixelsAreDrawnThroughTheirGreyProfile) {
  Bitmap grey;
  ASSERT_TRUE(imaging::allocate(grey, 16, 4, 8, 2, true, ColorModel::Gray));
  for (std::int32_t y = 0; y < grey.height; ++y) {
    for (std::int32_t x = 0; x < grey.width; ++x) {
      // Each pixel is a grey sample followed by its alpha. Sixteen columns in steps of 17 cover 0
      // to 255 exactly; the rows have alpha 255, 60, 120 and 180.
      grey.row(y)[x * 2] = std::uint8_t(x * 17);
      grey.row(y)[x * 2 + 1] = y == 0 ? 255 : std::uint8_t(60 * y);
    }
  }
  Bitmap tagged = grey;
  tagged.profile = profile(TestProfile::Gray, ColorModel::Gray);
  ASSERT_NE(tagged.profile, nullptr);
  for (imaging::PixelOrder order : raster_test::kOrders) {
    SCOPED_TRACE(int(order));
    const imaging::DrawParams p =
        raster_test::params({0, 0, 16, 4}, {0, 0, 16, 4}, composite::Copy, interpolation::Default);
    Image untagged(16, 4, order), drawn(16, 4, order);
    ASSERT_TRUE(imaging::draw_bitmap(grey, untagged.surface(), p));
    ASSERT_TRUE(imaging::draw_bitmap(tagged, drawn.surface(), p));
    const std::vector<Px> expected = converted(untagged.pixels(), TestProfile::Gray, 1);
    const std::vector<Px> actual = drawn.pixels();
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_TRUE(raster_test::near(actual[i], expected[i], actual[i].a == 255 ? 1 : 2))
          << i << ": " << testing::PrintToString(actual[i]) << " expected "
          << testing::PrintToString(expected[i]);
    }
  }
}

// Equality is exact here, with no rounding allowance, so even a conversion that shifted a sample
// by one would fail. Reducing 24 by 16 to 13 by 9 brings the resampling path in as well.
TEST(RasterColor, SrgbTaggedPixelsDrawExactlyAsUntaggedOnes) {
  const Bitmap plain = colourful(true);
  Bitmap tagged = plain;
  tagged.profile = imaging::srgb_profile();
  ASSERT_NE(tagged.profile, nullptr);
  const imaging::DrawParams p =
      raster_test::params({0, 0, 13, 9}, {0, 0, 24, 16}, composite::Copy, interpolation::Default);
  Image untagged(24, 16, imaging::PixelOrder::Native), drawn(24, 16, imaging::PixelOrder::Native);
  ASSERT_TRUE(imaging::draw_bitmap(plain, untagged.surface(), p));
  ASSERT_TRUE(imaging::draw_bitmap(tagged, drawn.surface(), p));
  EXPECT_EQ(drawn.pixels(), untagged.pixels());
}

// Checks the direction of the conversion with fixed bounds instead of the converted helper, so it
// does not depend on that helper's arithmetic.
TEST(RasterColor, ASwappedProfileSwapsWhatIsDrawn) {
  Bitmap red;
  ASSERT_TRUE(imaging::allocate(red, 2, 2, 8, 3, false, ColorModel::RGB));
  for (std::int32_t y = 0; y < 2; ++y) {
    for (std::int32_t x = 0; x < 2; ++x) red.row(y)[x * 3] = 255;
  }
  red.profile = profile(TestProfile::SwappedRedGreen);
  Image drawn(2, 2, imaging::PixelOrder::ARGB);
  ASSERT_TRUE(imaging::draw_bitmap(
      red, drawn.surface(),
      raster_test::params({0, 0, 2, 2}, {0, 0, 2, 2}, composite::Copy, interpolation::Default)));
  // All four pixels are written alike, so one stands for the rest. The bounds are loose because
  // only the exchange of red and green matters, not the exact values.
  const Px p = drawn.get(1, 1);
  EXPECT_GT(p.g, 200);
  EXPECT_LT(p.r, 60);
}

}  // namespace
