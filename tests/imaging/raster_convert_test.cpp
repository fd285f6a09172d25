// Bitmap <-> surface conversions: every kind of bitmap the codecs make, with exact expected
// bytes, in both byte orders; back to RGBA and RGB; and the bitmaps that cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fault/fault.h"
#include "raster_test_support.hpp"

namespace {

using imaging::Bitmap;
using imaging::ColorModel;
using imaging::PixelOrder;
using raster_test::Image;
using raster_test::Px;

// Builds a one-row bitmap from literal bytes. The row may be shorter than the bitmap's, or empty
// when a test needs only the shape; the premultiplied flag is set afterwards because allocate
// takes no such argument.
Bitmap bitmap_of(std::int32_t width, int bits, int samples, bool alpha, ColorModel model,
                 const std::vector<std::uint8_t> &row, bool premultiplied = false) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, width, 1, bits, samples, alpha, model));
  EXPECT_LE(row.size(), std::size_t(b.bytes_per_row));
  // An empty vector may have a null data pointer, which memcpy must not be given even for a length
  // of zero.
  if (!row.empty()) std::memcpy(b.row(0), row.data(), row.size());
  b.premultiplied = premultiplied;
  return b;
}

// Lays the samples out as the machine holds 16-bit values, so the expected results do not depend
// on its byte order.
std::vector<std::uint8_t> words16(std::initializer_list<std::uint16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), std::data(samples), bytes.size());
  return bytes;
}

struct ConvertCase {
  const char *name;
  Bitmap bitmap;
  // One entry per pixel; the check loops over this list, so a pixel left out of it would go
  // untested.
  std::vector<Px> expected;  // premultiplied, alpha first
};

// Straight colour is multiplied by alpha and rounded: 200 * 128 / 255 = 100.4 gives 100.
// Transparent pixels become all zero whatever colour they held, and premultiplied colour above its
// alpha is capped, 200 to 128.
std::vector<ConvertCase> convert_cases() {
  const auto RGB = ColorModel::RGB, Gray = ColorModel::Gray, CMYK = ColorModel::CMYK;
  // Sixteen-bit samples are divided by 257 and rounded: 32768 gives 128 and 127 gives 0. One-bit
  // samples are packed from the high bit down, so 0b10101100 as RGB reads 101, then 011. CMYK
  // multiplies the inverses of ink and black: cyan 100 with black 51 gives 155 * 204 / 255 = 124.
  // In the premultiplied CMYK row, black 64 under alpha 128 leaves 128 - 64 = 64.
  return {
      {"rgba8",
       bitmap_of(2, 8, 4, true, RGB, {200, 100, 50, 128, 255, 255, 255, 0}),
       {{128, 100, 50, 25}, {0, 0, 0, 0}}},
      {"rgba8 premultiplied, colour above alpha capped",
       bitmap_of(2, 8, 4, true, RGB, {100, 50, 25, 128, 200, 50, 25, 128}, true),
       {{128, 100, 50, 25}, {128, 128, 50, 25}}},
      {"rgb8", bitmap_of(1, 8, 3, false, RGB, {10, 20, 30}), {{255, 10, 20, 30}}},
      {"gray8",
       bitmap_of(2, 8, 1, false, Gray, {77, 255}),
       {{255, 77, 77, 77}, {255, 255, 255, 255}}},
      {"gray8 alpha", bitmap_of(1, 8, 2, true, Gray, {200, 128}), {{128, 100, 100, 100}}},
      {"rgba16",
       bitmap_of(1, 16, 4, true, RGB, words16({65535, 32768, 2570, 65535})),
       {{255, 255, 128, 10}}},
      {"rgba16 translucent",
       bitmap_of(1, 16, 4, true, RGB, words16({65535, 0, 0, 32896})),
       {{128, 128, 0, 0}}},
      {"gray16",
       bitmap_of(2, 16, 1, false, Gray, words16({32896, 127})),
       {{255, 128, 128, 128}, {255, 0, 0, 0}}},
      {"gray1",
       bitmap_of(3, 1, 1, false, Gray, {0b10100000}),
       {{255, 255, 255, 255}, {255, 0, 0, 0}, {255, 255, 255, 255}}},
      {"gray1 alpha",  // (gray, alpha) bit pairs 11 10 01
       bitmap_of(3, 1, 2, true, Gray, {0b11100100}),
       {{255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 0}}},
      {"rgb1",
       bitmap_of(2, 1, 3, false, RGB, {0b10101100}),
       {{255, 255, 0, 255}, {255, 0, 255, 255}}},
      {"cmyk8",
       bitmap_of(4, 8, 4, false, CMYK, {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 128, 100, 50, 0, 51}),
       {{255, 255, 255, 255}, {255, 0, 255, 255}, {255, 127, 127, 127}, {255, 124, 164, 204}}},
      {"cmyk8 alpha", bitmap_of(1, 8, 5, true, CMYK, {0, 0, 0, 0, 128}), {{128, 128, 128, 128}}},
      {"cmyk8 alpha premultiplied",
       bitmap_of(2, 8, 5, true, CMYK, {0, 0, 0, 64, 128, 0, 0, 0, 0, 0}, true),
       {{128, 64, 64, 64}, {0, 0, 0, 0}}},
  };
}

TEST(RasterConvert, EveryBitmapKindGivesExactPremultipliedBytes) {
  for (const ConvertCase &c : convert_cases()) {
    for (PixelOrder order : raster_test::kOrders) {
      imaging::Surface s;
      imaging::Error error;
      ASSERT_TRUE(imaging::surface_from_bitmap(c.bitmap, order, s, &error))
          << c.name << ": " << error.message;
      for (std::size_t x = 0; x < c.expected.size(); ++x) {
        const std::uint8_t *p = s.pixel(std::int32_t(x), 0);
        // The bytes are read straight from memory, so the order itself is under test: ARGB starts
        // with alpha, while the other order holds the same four bytes reversed, blue first and
        // alpha last.
        Px got =
            order == PixelOrder::ARGB ? Px{p[0], p[1], p[2], p[3]} : Px{p[3], p[2], p[1], p[0]};
        EXPECT_EQ(got, c.expected[x]) << c.name << " pixel " << x;
      }
    }
  }
}

TEST(RasterConvert, LongRowsGoThroughVectorLoopsAndPaddedSurfaces) {
  // Seven pixels (four through the vector loop, three after it) into padded rows.
  std::vector<std::uint8_t> row;
  std::vector<Px> expected;
  for (int i = 0; i < 7; ++i) {
    // Alpha falls from 255 to 15 and red from 255 to 75 while green rises from 0 to 120, so each
    // pixel is different and one put in the wrong place shows.
    int r = 255 - 30 * i, g = 20 * i, b = 100, a = 255 - 40 * i;
    row.insert(row.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)});
    // Adding 127 rounds to the nearest value: for i = 1, red 225 at alpha 215 is 48375 / 255 =
    // 189.7 and gives 190, where plain division would give 189.
    auto mul = [](int c, int al) { return (c * al + 127) / 255; };
    expected.push_back({a, mul(r, a), mul(g, a), mul(b, a)});
  }
  Bitmap bitmap = bitmap_of(7, 8, 4, true, ColorModel::RGB, row);
  for (PixelOrder order : raster_test::kOrders) {
    Image target(7, 1, order, 2);
    ASSERT_TRUE(imaging::convert_bitmap(bitmap, target.surface()));
    EXPECT_EQ(target.pixels(), expected);
    EXPECT_TRUE(target.padding_intact());
  }
}

// The way back divides colour by alpha and rounds: 100 * 255 / 128 = 199.2 gives 199, and 32 * 255
// / 64 = 127.5 gives 128. A straight 200 at alpha 128 thus returns as 199, so translucent round
// trips are not exact. Alpha 0 gives all zeros instead of a division by zero.
TEST(RasterConvert, SurfaceBackToStraightRgbaAndRgb) {
  for (PixelOrder order : raster_test::kOrders) {
    Image source(5, 1, order, 1);
    const Px pixels[] = {
        {128, 100, 50, 25}, {0, 0, 0, 0}, {255, 1, 2, 3}, {1, 1, 0, 1}, {64, 64, 32, 0}};
    for (int x = 0; x < 5; ++x) source.set(x, 0, pixels[x]);
    const std::uint8_t rgba[] = {199, 100, 50,  128, 0,   0, 0,   0,   1, 2,
                                 3,   255, 255, 0,   255, 1, 255, 128, 0, 64};
    // The RGB bytes are the RGBA ones with alpha dropped; the colour is still divided by alpha,
    // not blended onto a background.
    const std::uint8_t rgb[] = {199, 100, 50, 0, 0, 0, 1, 2, 3, 255, 0, 255, 255, 128, 0};
    for (auto layout : {imaging::BitmapLayout::RGBA8, imaging::BitmapLayout::RGB8}) {
      Bitmap out;
      ASSERT_TRUE(imaging::bitmap_from_surface(source.surface(), layout, out));
      const bool with_alpha = layout == imaging::BitmapLayout::RGBA8;
      EXPECT_EQ(out.samples_per_pixel, with_alpha ? 4 : 3);
      EXPECT_EQ(out.has_alpha, with_alpha);
      EXPECT_FALSE(out.premultiplied);
      EXPECT_EQ(out.bits_per_sample, 8);
      const std::uint8_t *want = with_alpha ? rgba : rgb;
      // Only the five pixels' own bytes are compared, 5 * 4 = 20 or 5 * 3 = 15, so the check does
      // not depend on how long the bitmap's row is.
      EXPECT_EQ(std::vector<std::uint8_t>(out.row(0), out.row(0) + (with_alpha ? 20 : 15)),
                std::vector<std::uint8_t>(want, want + (with_alpha ? 20 : 15)));
    }
  }
}

// At alpha 255 both the multiplication and the division leave colour unchanged, so here, unlike
// with translucent pixels, the bytes must return exactly.
TEST(RasterConvert, OpaqueRoundTripIsExact) {
  std::vector<std::uint8_t> rgb_row, rgba_row;
  for (int i = 0; i < 9 * 3; ++i) {
    // The cast keeps the value modulo 256, and as 37 is odd the 27 bytes are all different, so a
    // moved or swapped byte is noticed.
    rgb_row.push_back(std::uint8_t(i * 37));
    rgba_row.push_back(std::uint8_t(i * 37));
    // After each third colour byte the RGBA row gets an opaque alpha, which the surface must
    // supply itself since its source has none.
    if (i % 3 == 2) rgba_row.push_back(255);
  }
  for (PixelOrder order : raster_test::kOrders) {
    imaging::Surface s;
    ASSERT_TRUE(imaging::surface_from_bitmap(bitmap_of(9, 8, 3, false, ColorModel::RGB, rgb_row),
                                             order, s));
    Bitmap rgb, rgba;
    ASSERT_TRUE(imaging::bitmap_from_surface(s, imaging::BitmapLayout::RGB8, rgb));
    ASSERT_TRUE(imaging::bitmap_from_surface(s, imaging::BitmapLayout::RGBA8, rgba));
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.row(0), rgb.row(0) + 27), rgb_row);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.row(0), rgba.row(0) + 36), rgba_row);
  }
}

// Premultiplied rows keep every byte as stored, whatever the order, through the vector loop
// and its tail (a row of 7 pixels).
TEST(RasterConvert, PremultipliedRowsKeepTheStoredBytes) {
  for (PixelOrder order : raster_test::kOrders) {
    Image image(7, 2, order, 1);
    for (std::int32_t x = 0; x < 7; ++x) {
      // Row 1 is filled and read, so the row argument matters. Colour never exceeds alpha: x = 0
      // gives {3, 0, 1, 2} and x = 6 gives {219, 180, 121, 32}.
      image.set(x, 1, {x * 36 + 3, x * 30, x * 20 + 1, x * 5 + 2});
    }
    std::uint8_t row[7 * 4];
    imaging::premultiplied_rgba_row(image.surface(), 1, row);
    for (std::int32_t x = 0; x < 7; ++x) {
      const Px p = image.get(x, 1);
      // The row comes out as red, green, blue, alpha, so alpha is taken from the fourth byte to
      // compare with the alpha-first Px. Dividing by alpha on the way would change the translucent
      // pixels.
      EXPECT_EQ((Px{row[x * 4 + 3], row[x * 4], row[x * 4 + 1], row[x * 4 + 2]}), p)
          << "pixel " << x << ", order " << int(order);
    }
  }
}

// Apart from the default bitmap, each entry is a copy of a readable one with a single field
// spoiled, so each refusal has one cause.
TEST(RasterConvert, UnreadableBitmapsAreRefused) {
  std::vector<Bitmap> bad;
  Bitmap base = bitmap_of(2, 8, 4, true, ColorModel::RGB, {});
  bad.push_back(Bitmap{});  // nothing at all
  Bitmap b = base;
  b.samples_per_pixel = 3;  // RGB with alpha needs 4
  bad.push_back(b);
  b = base;
  b.model = ColorModel::Gray;  // gray with alpha needs 2
  bad.push_back(b);
  b = base;
  b.bits_per_sample = 4;
  bad.push_back(b);
  b = base;
  // Two RGBA pixels need 2 * 4 = 8 bytes, so a row of 7 is one byte short.
  b.bytes_per_row = 7;
  bad.push_back(b);
  b = base;
  b.pixels.reset();
  bad.push_back(b);
  b = base;
  b.width = 0;
  bad.push_back(b);
  for (const Bitmap &bitmap : bad) {
    imaging::Surface s;
    imaging::Error error;
    EXPECT_FALSE(imaging::surface_from_bitmap(bitmap, PixelOrder::ARGB, s, &error));
    EXPECT_FALSE(error.message.empty());
    // A refused conversion must leave the surface empty, not allocated with undefined pixels.
    EXPECT_TRUE(s.empty());
  }
  Image wrong_size(3, 1, PixelOrder::ARGB);
  // The bitmap is readable, but it is two pixels wide and the surface three: convert_bitmap fills
  // an existing surface and does not scale.
  EXPECT_FALSE(imaging::convert_bitmap(base, wrong_size.surface()));
}

TEST(RasterConvert, ConvertSurfaceWritesOnlyStraightEightBitRgbTargets) {
  Image source(2, 1, PixelOrder::ARGB);
  source.set(0, 0, {128, 100, 50, 25});
  Bitmap good = bitmap_of(2, 8, 4, true, ColorModel::RGB, {});
  ASSERT_TRUE(imaging::convert_surface(source.surface(), good));
  // Only the first source pixel was set, so only its four bytes are compared.
  EXPECT_EQ(std::vector<std::uint8_t>(good.row(0), good.row(0) + 4),
            (std::vector<std::uint8_t>{199, 100, 50, 128}));
  std::vector<Bitmap> bad = {
      bitmap_of(2, 16, 4, true, ColorModel::RGB, {}),       // 16 bits
      bitmap_of(2, 8, 4, true, ColorModel::RGB, {}, true),  // premultiplied
      bitmap_of(2, 8, 2, true, ColorModel::Gray, {}),
      bitmap_of(2, 8, 4, false, ColorModel::CMYK, {}),
      bitmap_of(3, 8, 3, false, ColorModel::RGB, {}),  // another size
      Bitmap{},
  };
  for (const Bitmap &target : bad) {
    // Snapshot of the target, to show that a refusal comes before the first write. The bitmap
    // without pixels has nothing to copy and is checked for its error alone.
    std::vector<std::uint8_t> before(target.pixels ? target.byte_size() : 0);
    if (target.pixels) std::memcpy(before.data(), target.row(0), before.size());
    imaging::Error error;
    EXPECT_FALSE(imaging::convert_surface(source.surface(), target, &error));
    EXPECT_FALSE(error.message.empty());
    if (target.pixels) {
      EXPECT_EQ(std::vector<std::uint8_t>(target.row(0), target.row(0) + before.size()), before);
    }
  }
}

// Armed faults make allocation fail in each direction: first for the surface, then for the bitmap.
// Neither output may be left holding memory.
TEST(RasterConvert, OutOfMemoryMakesNothing) {
  Bitmap bitmap = bitmap_of(2, 8, 3, false, ColorModel::RGB, {1, 2, 3, 4, 5, 6});
  imaging::Surface s;
  qvx_fault_arm("imaging.surface", 1, 1);
  EXPECT_FALSE(imaging::surface_from_bitmap(bitmap, PixelOrder::ARGB, s));
  EXPECT_TRUE(s.empty());
  // With the fault disarmed the same call succeeds, which shows that the failure above came from
  // the fault and not from the bitmap; the surface then feeds the second half.
  qvx_fault_disarm_all();
  ASSERT_TRUE(imaging::surface_from_bitmap(bitmap, PixelOrder::ARGB, s));
  Bitmap out;
  qvx_fault_arm("imaging.alloc", 1, 0);
  EXPECT_FALSE(imaging::bitmap_from_surface(s, imaging::BitmapLayout::RGBA8, out));
  EXPECT_FALSE(out.pixels);
  EXPECT_FALSE(imaging::bitmap_from_surface(imaging::Surface{}, imaging::BitmapLayout::RGB8, out));
}

}  // namespace
