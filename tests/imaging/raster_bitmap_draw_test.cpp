// Drawing a bitmap: draw_bitmap, which converts the bitmap's rows band by band for unscaled
// draws, gives what draw gives from the whole bitmap converted to a surface first, for every
// bitmap layout the codecs make and every kind of placement.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "raster_test_support.hpp"

namespace {

using imaging::Bitmap;
using imaging::ColorModel;
using imaging::FloatRect;
using raster_test::Image;
using raster_test::Px;
namespace composite = imaging::composite;
namespace interpolation = imaging::interpolation;

struct Layout {
  int bits, samples;
  bool alpha, premultiplied;
  ColorModel model;
};

// Samples that differ from pixel to pixel; premultiplied colour kept at or below alpha.
Bitmap source_bitmap(const Layout &l, std::int32_t w, std::int32_t h) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, w, h, l.bits, l.samples, l.alpha, l.model));
  b.premultiplied = l.premultiplied;
  // One or two bytes per sample; the layouts used here have 8 or 16 bits.
  const int bytes = l.bits / 8;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // Between 0x8000 and 0xffff, so no pixel is fully transparent and its colour keeps an
      // influence on the result.
      const std::uint32_t alpha = 0x8000 + std::uint32_t(x * 3001 + y * 4999) % 0x8000;
      for (int s = 0; s < l.samples; ++s) {
        std::uint32_t v = std::uint32_t(x * (s + 7) * 1777 + y * (s + 3) * 2311) % 65536;
        if (l.alpha && s == l.samples - 1) v = alpha;
        // Scaled on the 16-bit range before any cut to 8 bits. The largest product, 65535 × 65535,
        // still fits in 32 unsigned bits, and since the result is at most alpha, its high byte is
        // at most alpha's high byte too.
        if (l.premultiplied && s < l.samples - 1) v = v * alpha / 65535;
        std::uint8_t *p = b.row(y) + (std::size_t(x) * l.samples + s) * bytes;
        if (bytes == 2) {
          // 16-bit samples are stored in the machine's own byte order, through memcpy so that no
          // aligned pointer is needed.
          const std::uint16_t v16 = std::uint16_t(v);
          std::memcpy(p, &v16, 2);
        } else {
          *p = std::uint8_t(v >> 8);
        }
      }
    }
  }
  return b;
}

// A destination with a pattern of translucent and opaque pixels.
void paint(Image &image) {
  for (std::int32_t y = 0; y < image.surface().height; ++y) {
    for (std::int32_t x = 0; x < image.surface().width; ++x) {
      // Alpha is 255 on every third diagonal and 40 to 239 elsewhere. Each colour is taken modulo
      // a + 1 and so stays a valid premultiplied value: at (1, 0) alpha is 53 and the colours are
      // 11, 0 and 5.
      const int a = (x + y) % 3 == 0 ? 255 : 40 + (x * 13 + y * 7) % 200;
      image.set(x, y, {a, (x * 11) % (a + 1), (y * 17) % (a + 1), ((x + y) * 5) % (a + 1)});
    }
  }
}

// The defaults describe a plain draw, so a case names only what it changes.
struct DrawCase {
  const char *name;
  FloatRect destination, source;
  int operation;
  int interpolation = interpolation::Default;
  double fraction = 1.0;
  bool flip = false;
};

TEST(RasterBitmapDraw, MatchesDrawingTheConvertedBitmap) {
  const Layout layouts[] = {
      {8, 3, false, false, ColorModel::RGB}, {8, 4, true, false, ColorModel::RGB},
      {8, 4, true, true, ColorModel::RGB},   {16, 4, true, true, ColorModel::RGB},
      {8, 2, true, false, ColorModel::Gray}, {8, 4, false, false, ColorModel::CMYK},
  };
  // Rectangles are x, y, width, height, on a 23 × 17 destination and a 31 × 22 bitmap. Cases with
  // equal sizes are unscaled; "fractional edges" still shifts by a whole pixel, 3.5 - 2.5 = 1,
  // with cut edges. "nothing lands" starts at (30, 30), past the destination, and both draws must
  // still succeed.
  const DrawCase cases[] = {
      {"whole, shifted", {3, 2, 19, 13}, {0, 0, 19, 13}, composite::SourceOver},
      {"inner rectangle", {0, 0, 10, 8}, {5, 4, 10, 8}, composite::Copy},
      {"partly outside both", {-4, 9, 30, 20}, {6, -3, 30, 20}, composite::SourceOver},
      {"fractional edges", {2.5, 1.25, 12, 9}, {3.5, 2.25, 12, 9}, composite::XOR},
      {"whole pixels, uneven cut", {1, 1, 12.5, 7.75}, {2, 3, 12.5, 7.75}, composite::Copy},
      {"plus darker", {0, 0, 23, 17}, {4, 4, 23, 17}, composite::PlusDarker},
      {"nearest", {0, 0, 23, 17}, {1, 1, 23, 17}, composite::SourceAtop, interpolation::None},
      {"scaled", {1, 2, 20, 11}, {0, 0, 31, 22}, composite::SourceOver},
      {"high quality", {0, 0, 23, 17}, {2, 2, 23, 17}, composite::SourceOver, interpolation::High},
      {"fraction",
       {0, 0, 23, 17},
       {2, 2, 23, 17},
       composite::SourceOver,
       interpolation::Default,
       0.5},
      {"flipped",
       {0, 0, 23, 17},
       {2, 2, 23, 17},
       composite::SourceOver,
       interpolation::Default,
       1.0,
       true},
      {"nothing lands", {30, 30, 5, 5}, {0, 0, 5, 5}, composite::Copy},
  };
  for (const Layout &layout : layouts) {
    const Bitmap bitmap = source_bitmap(layout, 31, 22);
    imaging::Surface converted;
    // Converted once per layout, in native order, whatever the destination's order is; this is the
    // reference path that draw_bitmap has to equal.
    ASSERT_TRUE(imaging::surface_from_bitmap(bitmap, imaging::PixelOrder::Native, converted));
    for (const DrawCase &c : cases) {
      for (imaging::PixelOrder order : raster_test::kOrders) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << layout.bits << " bits, "
                                        << layout.samples << " samples, order " << int(order));
        imaging::DrawParams p =
            raster_test::params(c.destination, c.source, c.operation, c.interpolation);
        p.fraction = c.fraction;
        p.flip_source = c.flip;
        // Only the second image is given extra room at its row ends, so a band that writes past
        // the width is caught by padding_intact() below.
        Image expected(23, 17, order), actual(23, 17, order, 2);
        // Both destinations start from the same pattern, since operations such as XOR and
        // SourceOver mix in what is already there.
        paint(expected);
        paint(actual);
        ASSERT_TRUE(imaging::draw(converted, expected.surface(), p));
        ASSERT_TRUE(imaging::draw_bitmap(bitmap, actual.surface(), p));
        // Exact equality, with no tolerance: the banded path has to round as the whole-surface
        // path does, also where two bands meet.
        EXPECT_EQ(actual.pixels(), expected.pixels());
        EXPECT_TRUE(actual.padding_intact());
      }
    }
  }
}

TEST(RasterBitmapDraw, RefusesWhatDrawRefuses) {
  const Bitmap bitmap = source_bitmap({8, 3, false, false, ColorModel::RGB}, 8, 8);
  Image target(8, 8, imaging::PixelOrder::Native);
  target.fill({255, 1, 2, 3});
  // Operation 14 is not one that can be drawn, and the next parameters have a destination of no
  // width; both have to be refused before a pixel changes.
  imaging::DrawParams bad_operation = raster_test::params({0, 0, 8, 8}, {0, 0, 8, 8}, 14);
  imaging::DrawParams empty = raster_test::params({0, 0, 0, 8}, {0, 0, 8, 8}, composite::Copy);
  EXPECT_FALSE(imaging::draw_bitmap(bitmap, target.surface(), bad_operation));
  EXPECT_FALSE(imaging::draw_bitmap(bitmap, target.surface(), empty));
  Bitmap no_pixels = bitmap;
  // The copy shares its pixels with the original, and reset() drops only the copy's hold on them:
  // the description stays complete while the memory is gone.
  no_pixels.pixels.reset();
  EXPECT_FALSE(
      imaging::draw_bitmap(no_pixels, target.surface(),
                           raster_test::params({0, 0, 8, 8}, {0, 0, 8, 8}, composite::Copy)));
  // The rectangle of the first and last calls covers this pixel, so a draw that started before
  // refusing would have changed it.
  EXPECT_EQ(target.get(3, 3), (Px{255, 1, 2, 3}));
}

// A bitmap over the destination's own memory (a representation over a context's pixels) drawn
// shifted into it reads its pixels as they were, as the draw of a copy does; the image spans
// several bands, so rows read late have been drawn over by then unless the draw copies first.
TEST(RasterBitmapDraw, ABitmapOverTheDestinationsMemoryDrawsFromItsPixelsAsTheyWere) {
  const std::int32_t w = 300, h = 300;
  const Bitmap pattern = source_bitmap({8, 4, true, true, ColorModel::RGB}, w, h);
  // Lays a bitmap and a surface over the same memory, both with w * 4 bytes per row.
  auto over = [&](std::vector<std::uint8_t> &memory, Bitmap &bitmap, imaging::Surface &surface) {
    bitmap = pattern;
    // The pointer shares ownership with pattern's pixels but points at memory, which it does not
    // keep alive. The vector has to outlive the bitmap and must not be resized.
    bitmap.pixels = std::shared_ptr<std::uint8_t[]>(pattern.pixels, memory.data());
    ASSERT_TRUE(
        imaging::wrap_surface(surface, memory.data(), w, h, w * 4, imaging::PixelOrder::Native));
  };
  std::vector<std::uint8_t> shared(pattern.pixels.get(),
                                   pattern.pixels.get() + pattern.byte_size());
  // A second copy with the same starting pixels, so the two draws differ only in where their
  // source lies.
  std::vector<std::uint8_t> expected = shared;
  Bitmap in_place, unused;
  imaging::Surface destination, expected_destination;
  over(shared, in_place, destination);
  // Only the surface is wanted here; the bitmap is filled because the helper sets both.
  over(expected, unused, expected_destination);
  // The shift is 2 right and 3 down, so source row 0 lands on row 3, itself a source row that is
  // read later. Drawing straight from top to bottom would pick up pixels that have already been
  // changed.
  const imaging::DrawParams p =
      raster_test::params({2, 3, 280, 290}, {0, 0, 280, 290}, composite::SourceOver);
  // The reference draw reads pattern, whose memory is apart from the destination, so its source
  // cannot change while it runs.
  ASSERT_TRUE(imaging::draw_bitmap(pattern, expected_destination, p));
  ASSERT_TRUE(imaging::draw_bitmap(in_place, destination, p));
  EXPECT_TRUE(shared == expected);
}

}  // namespace
