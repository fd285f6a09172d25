// Drawing images into the current context: compositing over white as the opaque bitmap
// representation does, every compositing operation, fractions, source rectangles, flipped
// images and contexts, interpolation, drawAtPoint, the representation chosen, and drawing into
// a Core Graphics context as the host bridge does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "AppKit/AppKit.h"
#include "AppKit/ImageDrawing.h"
#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "lanczos_reference.hpp"
#include "objc/send.hpp"

namespace {

using ImageDrawingTest = LeakCheckedTest;
using drawing_test::PixelAt;
using drawing_test::Rgba;

// A new image (+1) of that size whose cache holds what `draw` drew into it after `background`.
id Rendered(float width, float height, const std::function<void()> &draw, bool flipped = false) {
  id canvas = drawing_test::NewSizedImage(width, height);
  // The flag is set before the focus is locked so that the session draws with that orientation;
  // the tests of flipped contexts depend on it.
  objc::send<void>(canvas, objc::sel<"setFlipped:">(), BOOL(flipped));
  drawing_test::LockFocus(canvas);
  draw();
  drawing_test::UnlockFocus(canvas);
  return canvas;
}

// Used when only the pixels matter: the canvas is released here, and the bitmap returned stays
// usable without it.
imaging::Bitmap RenderedPixels(float width, float height, const std::function<void()> &draw,
                               bool flipped = false) {
  id canvas = Rendered(width, height, draw, flipped);
  imaging::Bitmap pixels = drawing_test::CachedPixels(canvas);
  objc_release(canvas);
  return pixels;
}

// This message takes neither a source rectangle nor a fraction, so the whole image is drawn at its
// own size from the point.
void Composite(id image, NSPoint point, int operation) {
  objc::send<void>(image, objc::sel<"compositeToPoint:operation:">(), point, operation);
}

// The opaque bitmap representation's steps: white, then the image composited over it.
id OverWhite(id image) {
  NSSize size = appkit_test::SizeOf(image);
  return Rendered(size.width, size.height, [&] {
    objc::send<void>(objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">()),
                     objc::sel<"set">());
    NSRectFill(NSMakeRect(0, 0, size.width, size.height));
    // Operation 2 is source-over, which lets the white show through in proportion to the missing
    // alpha.
    Composite(image, NSZeroPoint, 2);
  });
}

// Answers nil if there is none. The representation still belongs to the image and must not be used
// after the image is released.
id FirstBitmapRep(id image) {
  for (id rep : appkit_test::RepresentationsOf(image)) {
    if (objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), objc::cls<"NSBitmapImageRep">())) {
      return rep;
    }
  }
  return nullptr;
}

// Transparent, 60% red and opaque green pixels.
imaging::Bitmap PartlyTransparent() {
  // The first pixel keeps colour 9 under an alpha of 0. That colour must not show in any result,
  // as a clear pixel contributes nothing.
  imaging::Bitmap bitmap = drawing_test::FilledBitmap(3, 1, {9, 9, 9, 0});
  std::uint8_t *p = bitmap.row(0);
  // 153 / 255 is 0.6, the 60% of the red pixel.
  p[4] = 255, p[5] = 0, p[6] = 0, p[7] = 153;
  p[8] = 0, p[9] = 255, p[10] = 0, p[11] = 255;
  return bitmap;
}

TEST_F(ImageDrawingTest, CompositingOverWhiteGivesExactPremultipliedPixels) {
  // For the middle pixel green is 0 × 0.6 + 255 × 0.4 = 102, while red is 255 × 0.6 + 255 × 0.4 =
  // 255. Because white is opaque, each result has an alpha of 255.
  const Rgba expected[] = {{255, 255, 255, 255}, {255, 102, 102, 255}, {0, 255, 0, 255}};
  id image = drawing_test::NewImageOf(PartlyTransparent());
  id opaque = OverWhite(image);
  EXPECT_EQ(FirstBitmapRep(opaque), nullptr);  // the cache is no bitmap representation
  imaging::Bitmap cached = drawing_test::CachedPixels(opaque);
  // Going through TIFF data as well shows that encoding sees the drawn pixels and not just the
  // cache.
  imaging::Bitmap from_tiff = drawing_test::TiffPixels(opaque);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(PixelAt(cached, x, 0), expected[x]) << x;
    EXPECT_EQ(PixelAt(from_tiff, x, 0), expected[x]) << x;
  }
  objc_release(opaque);
  objc_release(image);
}

TEST_F(ImageDrawingTest, WithTheSwitchTheDrawnImageHasABitmapRepresentation) {
  appkit::SetFocusStore(appkit::FocusStore::BitmapRepresentation);
  id image = drawing_test::NewImageOf(PartlyTransparent());
  id opaque = OverWhite(image);
  // The setting is put back before the first ASSERT, so a failure below cannot leave it changed
  // for later tests.
  appkit::SetFocusStore(appkit::FocusStore::CachedRepresentation);
  id rep = FirstBitmapRep(opaque);
  ASSERT_NE(rep, nullptr);
  imaging::Bitmap pixels;
  ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
  EXPECT_EQ(PixelAt(pixels, 0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(pixels, 1, 0), (Rgba{255, 102, 102, 255}));
  objc_release(opaque);
  objc_release(image);
}

TEST_F(ImageDrawingTest, EveryOperationActsOnPremultipliedPixels) {
  // Source: blue at alpha 0.6 (0, 0, 153, 153); destination: red at alpha 0.4 (102, 0, 0, 102).
  struct Case {
    // Operation 2 gives red 102 × (1 - 0.6) = 40.8, stored as 41, and alpha 153 + 40.8 = 193.8,
    // stored as 194. The last three rows, 14, -1 and 1000, leave the destination as it was.
    int operation;
    Rgba expected;
  } cases[] = {
      {0, {0, 0, 0, 0}},       {1, {0, 0, 153, 153}},    {2, {41, 0, 153, 194}},
      {3, {0, 0, 61, 61}},     {4, {0, 0, 92, 92}},      {5, {41, 0, 61, 102}},
      {6, {102, 0, 92, 194}},  {7, {61, 0, 0, 61}},      {8, {41, 0, 0, 41}},
      {9, {61, 0, 92, 153}},   {10, {41, 0, 92, 133}},   {11, {102, 0, 153, 255}},
      {12, {41, 0, 153, 194}}, {13, {102, 0, 153, 255}}, {14, {102, 0, 0, 102}},
      {-1, {102, 0, 0, 102}},  {1000, {102, 0, 0, 102}},
  };
  id source = drawing_test::NewImageOf(drawing_test::FilledBitmap(1, 1, {0, 0, 255, 153}));
  for (const Case &c : cases) {
    // Each case gets a fresh canvas, so no operation sees what the one before it left.
    imaging::Bitmap pixels = RenderedPixels(1, 1, [&] {
      // Red at 0.4 is stored premultiplied as (102, 0, 0, 102).
      drawing_test::SetFillColor(1, 0, 0, 0.4f);
      NSRectFill(NSMakeRect(0, 0, 1, 1));
      drawing_test::DrawImage(source, NSMakeRect(0, 0, 1, 1), NSZeroRect, c.operation, 1.0f);
    });
    EXPECT_EQ(PixelAt(pixels, 0, 0), c.expected) << "operation " << c.operation;
  }
  objc_release(source);
}

// Premultiplied values as fractions of 255, and each operation's formula over them.
struct Premultiplied {
  double c[3], a;
};

// The pixel has to be premultiplied already; this only scales the bytes to 0..1.
Premultiplied FractionsOf(Rgba p) { return {{p.r / 255.0, p.g / 255.0, p.b / 255.0}, p.a / 255.0}; }

// Works on one channel: s and d are premultiplied values, sa and da the alphas of the same two
// pixels. Passing the alphas as s and d gives the resulting alpha.
double OperationOn(int operation, double s, double sa, double d, double da) {
  switch (operation) {
    case 0:
      return 0;
    case 1:
      return s;
    case 2:
    case 12:
      return s + d * (1 - sa);
    case 3:
      return s * da;
    case 4:
      return s * (1 - da);
    case 5:
      return s * da + d * (1 - sa);
    case 6:
      return d + s * (1 - da);
    case 7:
      return d * sa;
    case 8:
      return d * (1 - sa);
    case 9:
      return d * sa + s * (1 - da);
    case 10:
      return s * (1 - da) + d * (1 - sa);
    case 11:
      // Each (alpha - colour) term is the darkness a pixel adds, and their sum is taken from the
      // combined alpha. With s = 0, sa = 0.6, d = 0.4 and da = 0.4 this gives 1 - (0.6 + 0) = 0.4,
      // or 102 as in the table above.
      return std::max(0.0, std::min(1.0, sa + da) - ((sa - s) + (da - d)));
    default:
      // The sum is capped at full intensity: 0.8 + 0.4 gives 1. Callers should pass only 0 to 13,
      // because any other number would also end up here.
      return std::min(1.0, s + d);  // 13
  }
}

Rgba Expected(int operation, Rgba source, Rgba destination) {
  Premultiplied s = FractionsOf(source), d = FractionsOf(destination);
  // Rounds to the nearest level, so 0.16 becomes 40.8 and then 41. The clamp keeps tiny
  // floating-point excesses within a byte.
  auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {byte(OperationOn(operation, s.c[0], s.a, d.c[0], d.a)),
          byte(OperationOn(operation, s.c[1], s.a, d.c[1], d.a)),
          byte(OperationOn(operation, s.c[2], s.a, d.c[2], d.a)),
          byte(operation == 11 ? std::min(1.0, s.a + d.a)
                               : OperationOn(operation, s.a, s.a, d.a, d.a))};
}

// A 4 x 4 bitmap whose pixel (x, y) is pick(x, y) (straight alpha).
template <class Pick>
imaging::Bitmap BitmapOf(Pick &&pick) {
  // The loops below cover exactly this size, and the pixel values must lie in 0..255 because the
  // casts keep only the low byte.
  imaging::Bitmap bitmap = drawing_test::FilledBitmap(4, 4, {0, 0, 0, 0});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Rgba p = pick(x, y);
      std::uint8_t *at = bitmap.row(y) + 4 * x;
      at[0] = std::uint8_t(p.r), at[1] = std::uint8_t(p.g), at[2] = std::uint8_t(p.b);
      at[3] = std::uint8_t(p.a);
    }
  }
  return bitmap;
}

// Every source of a row against every destination of a column: partly clear, opaque, faint and
// clear pixels, each operation checked against its formula on the premultiplied values the
// source and destination were drawn as.
TEST_F(ImageDrawingTest, EveryOperationFollowsItsFormulaOnPremultipliedPixels) {
  const Rgba sources[] = {{0, 0, 255, 153}, {255, 255, 255, 255}, {200, 100, 0, 51}, {0, 0, 0, 0}};
  const Rgba destinations[] = {
      {255, 0, 0, 102}, {0, 128, 0, 255}, {40, 40, 200, 204}, {0, 0, 0, 0}};
  // Sources change by column and destinations by row, so one 4 × 4 drawing covers all 16 pairs.
  id source = drawing_test::NewImageOf(BitmapOf([&](int x, int) { return sources[x]; }));
  id destination = drawing_test::NewImageOf(BitmapOf([&](int, int y) { return destinations[y]; }));
  auto draw = [&](int operation) {
    return RenderedPixels(4, 4, [&] {
      drawing_test::DrawImage(destination, NSMakeRect(0, 0, 4, 4), NSZeroRect, 1, 1.0f);
      // A negative operation leaves the source out, which gives the destination alone for draw(-1)
      // below.
      if (operation >= 0)
        drawing_test::DrawImage(source, NSMakeRect(0, 0, 4, 4), NSZeroRect, operation, 1.0f);
    });
  };
  // The source is read back as drawn by a plain copy, so the formulas start from the stored
  // premultiplied bytes: (200, 100, 0, 51) is about (40, 20, 0, 51) by then. Starting from the
  // straight values would add their rounding to the error.
  imaging::Bitmap s = RenderedPixels(
      4, 4, [&] { drawing_test::DrawImage(source, NSMakeRect(0, 0, 4, 4), NSZeroRect, 1, 1.0f); });
  imaging::Bitmap d = draw(-1);
  for (int operation = 0; operation <= 13; ++operation) {
    imaging::Bitmap result = draw(operation);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        Rgba want = Expected(operation, PixelAt(s, x, y), PixelAt(d, x, y));
        Rgba got = PixelAt(result, x, y);
        // One level is allowed because the drawing may round intermediate products where the
        // formula rounds only once.
        EXPECT_NEAR(got.r, want.r, 1) << "operation " << operation << " at " << x << ", " << y;
        EXPECT_NEAR(got.g, want.g, 1) << "operation " << operation << " at " << x << ", " << y;
        EXPECT_NEAR(got.b, want.b, 1) << "operation " << operation << " at " << x << ", " << y;
        EXPECT_NEAR(got.a, want.a, 1) << "operation " << operation << " at " << x << ", " << y;
      }
    }
  }
  objc_release(destination);
  objc_release(source);
}

TEST_F(ImageDrawingTest, TheFractionScalesTheSourcesOpacity) {
  struct Case {
    // A fraction of 0.5 gives 127.5, stored as 128. Values outside 0..1 act as the nearer end: 2
    // draws as 1, and -1 as 0.
    float fraction;
    Rgba expected;
  } cases[] = {
      {0.6f, {153, 0, 0, 153}}, {0.5f, {128, 0, 0, 128}}, {0, {0, 0, 0, 0}},
      {2.0f, {255, 0, 0, 255}}, {-1, {0, 0, 0, 0}},
  };
  id red = drawing_test::NewImageOf(drawing_test::FilledBitmap(1, 1, {255, 0, 0, 255}));
  for (const Case &c : cases) {
    imaging::Bitmap pixels = RenderedPixels(1, 1, [&] {
      drawing_test::DrawImage(red, NSMakeRect(0, 0, 1, 1), NSZeroRect, 1, c.fraction);
    });
    EXPECT_EQ(PixelAt(pixels, 0, 0), c.expected) << "fraction " << c.fraction;
  }
  objc_release(red);
}

// The source is 4 × 4 pixels telling their position (40x, 40y, 100); the destination 2 × 2.
TEST_F(ImageDrawingTest, SourceRectanglesAreInTheImagesPointsFromTheBottomLeft) {
  struct Case {
    NSRect source;
    // The rows are counted from the top while the rectangle is measured from the bottom. The
    // rectangle at (0, 0) with height 2 in a 4-high image starts at row 4 - 0 - 2 = 2.
    int first_x, first_y;  // the source pixel at the destination's top left
  } cases[] = {
      {NSMakeRect(0, 0, 2, 2), 0, 2},  // bottom left quarter
      {NSMakeRect(2, 2, 2, 2), 2, 0},  // top right
      {NSMakeRect(1, 1, 2, 2), 1, 1},
  };
  id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(4, 4));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.origin.x << ", " << c.source.origin.y);
    imaging::Bitmap pixels = RenderedPixels(
        2, 2, [&] { drawing_test::DrawImage(source, NSMakeRect(0, 0, 2, 2), c.source, 1, 1.0f); });
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        // In the first case destination pixel (1, 1) comes from source pixel (1, 3), so it has to
        // be (40, 120, 100).
        EXPECT_EQ(PixelAt(pixels, x, y),
                  (Rgba{40 * (c.first_x + x), 40 * (c.first_y + y), 100, 255}));
      }
    }
  }
  objc_release(source);
}

TEST_F(ImageDrawingTest, AZeroSourceRectangleIsTheWholeImageOnlyAtTheOrigin) {
  id red = drawing_test::NewImageOf(drawing_test::FilledBitmap(2, 2, {255, 0, 0, 255}));
  imaging::Bitmap whole = RenderedPixels(
      4, 4, [&] { drawing_test::DrawImage(red, NSMakeRect(0, 0, 4, 4), NSZeroRect, 1, 1.0f); });
  // The 2 × 2 image has to be stretched to reach this corner of the 4 × 4 canvas.
  EXPECT_EQ(PixelAt(whole, 3, 0), (Rgba{255, 0, 0, 255}));
  // An empty rectangle away from the origin is taken literally, so nothing is drawn and the canvas
  // stays clear.
  imaging::Bitmap empty = RenderedPixels(4, 4, [&] {
    drawing_test::DrawImage(red, NSMakeRect(0, 0, 4, 4), NSMakeRect(1, 1, 0, 0), 1, 1.0f);
  });
  EXPECT_EQ(PixelAt(empty, 1, 1), (Rgba{0, 0, 0, 0}));
  objc_release(red);
}

TEST_F(ImageDrawingTest, AFlippedImageOrContextDrawsUpsideDownAndBothUpright) {
  struct Case {
    // The drawing is upside down exactly when one of the two flags is set; two flips cancel out.
    bool image_flipped, context_flipped, upside_down;
  } cases[] = {
      {false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.image_flipped << " " << c.context_flipped);
    id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(1, 3));
    objc::send<void>(source, objc::sel<"setFlipped:">(), BOOL(c.image_flipped));
    imaging::Bitmap pixels = RenderedPixels(
        1, 3, [&] { drawing_test::DrawImage(source, NSMakeRect(0, 0, 1, 3), NSZeroRect, 1, 1.0f); },
        c.context_flipped);
    for (int y = 0; y < 3; ++y) {
      // The three rows have greens of 0, 40 and 80. Upside down, row 0 shows 40 × (2 - 0) = 80.
      EXPECT_EQ(PixelAt(pixels, 0, y).g, 40 * (c.upside_down ? 2 - y : y)) << y;
    }
    objc_release(source);
  }
}

TEST_F(ImageDrawingTest, CompositingStaysUprightAndRisesFromThePointInAFlippedContext) {
  id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(1, 2));
  // The image is flipped as well, to show that this message ignores the image's flag: its top row
  // still ends up on top.
  objc::send<void>(source, objc::sel<"setFlipped:">(), BOOL{YES});
  // In a flipped canvas 4 points high, y = 4 is the bottom edge. The image rises from there into
  // rows 2 and 3; hanging down from the point, it would miss the canvas altogether.
  imaging::Bitmap pixels = RenderedPixels(
      1, 4, [&] { Composite(source, NSMakePoint(0, 4), 1); }, true);
  EXPECT_EQ(PixelAt(pixels, 0, 1).a, 0);                     // above the image
  EXPECT_EQ(PixelAt(pixels, 0, 2), (Rgba{0, 0, 100, 255}));  // the image's top row
  EXPECT_EQ(PixelAt(pixels, 0, 3), (Rgba{0, 40, 100, 255}));
  objc_release(source);
}

// Black strays by 128 and white by 127, so 128 is the largest result and needs at least one black
// pixel. Red alone is enough because the board is grey throughout.
int Spread(const imaging::Bitmap &pixels) {  // how far the reds stray from mid-grey
  int worst = 0;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x)
      worst = std::max(worst, std::abs(PixelAt(pixels, x, y).r - 128));
  }
  return worst;
}

TEST_F(ImageDrawingTest, HighInterpolationHalvesACheckerboardToGrey) {
  struct Case {
    unsigned interpolation;
    bool grey;
  } cases[] = {{1, false}, {3, true}, {4, true}};
  id board = drawing_test::NewImageOf(drawing_test::Checkerboard(8, 8));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.interpolation);
    imaging::Bitmap pixels = RenderedPixels(4, 4, [&] {
      // The interpolation belongs to the current context, so it has to be set inside the session,
      // before the image is drawn.
      drawing_test::SetCurrentInterpolation(c.interpolation);
      drawing_test::DrawImage(board, NSMakeRect(0, 0, 4, 4), NSZeroRect, 1, 1.0f);
    });
    if (c.grey) {
      // Each result pixel covers two black and two white squares, which average 127.5. The margin
      // of 8 leaves room for filters that reach beyond those four.
      EXPECT_LE(Spread(pixels), 8);
    } else {
      EXPECT_EQ(Spread(pixels), 128);  // nearest pixels: black or white
    }
  }
  objc_release(board);
}

// How close a reduction comes to the Lanczos-3 reference.
double Psnr(const imaging::Bitmap &photo, const imaging::Bitmap &reduced) {
  // The view only points into the bitmap, with its own row stride and sample count, so both
  // bitmaps have to stay alive during the comparison.
  auto view = [](const imaging::Bitmap &b) {
    return qvxtest::PixelView{b.row(0), b.width, b.height, int(b.bytes_per_row),
                              b.samples_per_pixel};
  };
  return qvxtest::LanczosPsnr(view(photo), view(reduced));
}

// A corner of a corpus photo reduced by 3.2 in x and 3.0 in y with high interpolation stays
// close to a Lanczos-3 reduction computed here in double precision; nearest pixels and plain
// bilinear do not (pixman's bilinear skips source pixels when shrinking).
TEST_F(ImageDrawingTest, HighInterpolationReducesAPhotoAsALanczosFilterWould) {
  std::vector<std::uint8_t> jpeg =
      appkit_test::FileBytes(appkit_test::CorpusDir() + "/jpeg/junk_jpeg_header.jpg");
  imaging::Decoded decoded;
  ASSERT_TRUE(imaging::decode(jpeg.data(), jpeg.size(), {}, decoded));
  const imaging::Bitmap &full = decoded.pages[0];
  // The alpha of 255 set here stays, because the copy below writes just the three colour bytes of
  // each pixel.
  imaging::Bitmap photo = drawing_test::FilledBitmap(160, 120, {0, 0, 0, 255});
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      // The crop starts at (300, 200), so the photo has to be at least 460 × 320 pixels.
      const std::uint8_t *from = full.row(y + 200) + (x + 300) * full.samples_per_pixel;
      std::copy(from, from + 3, photo.row(y) + 4 * x);
    }
  }
  id image = drawing_test::NewImageOf(photo);
  struct Case {
    unsigned interpolation;
    bool close;
  };
  for (const Case &c : {Case{3, true}, Case{4, true}, Case{1, false}, Case{2, false}}) {
    SCOPED_TRACE(c.interpolation);
    // 160 / 50 is 3.2 and 120 / 40 is 3.0, so one of the two factors is not a whole number.
    imaging::Bitmap reduced = RenderedPixels(50, 40, [&] {
      drawing_test::SetCurrentInterpolation(c.interpolation);
      drawing_test::DrawImage(image, NSMakeRect(0, 0, 50, 40), NSZeroRect, 1, 1.0f);
    });
    const double psnr = Psnr(photo, reduced);
    if (c.close) {
      EXPECT_GE(psnr, 45.0);
    } else {
      // The upper limit matters as much as the lower one: it shows that the measure can tell a
      // poor reduction from a good one, with 10 dB between the two.
      EXPECT_LT(psnr, 35.0);
    }
  }
  objc_release(image);
}

TEST_F(ImageDrawingTest, DrawAtPointDrawsAtTheSourceSize) {
  id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(4, 4));
  imaging::Bitmap pixels = RenderedPixels(4, 4, [&] {
    // There is no destination rectangle: the 2 × 2 source rectangle also sets the size drawn.
    objc::send<void>(source, objc::sel<"drawAtPoint:fromRect:operation:fraction:">(),
                     NSMakePoint(1, 1), NSMakeRect(0, 0, 2, 2), 1, 1.0f);
  });
  // The drawing covers columns 1 and 2 of rows 1 and 2. Its top-left pixel is source pixel (0, 2),
  // hence the green of 40 × 2 = 80.
  EXPECT_EQ(PixelAt(pixels, 1, 1), (Rgba{0, 80, 100, 255}));  // the source's bottom left
  EXPECT_EQ(PixelAt(pixels, 2, 2), (Rgba{40, 120, 100, 255}));
  // This corner and the opposite one lie outside the 2 × 2 area, so they show that the rest of the
  // source was not drawn.
  EXPECT_EQ(PixelAt(pixels, 3, 3).a, 0);
  EXPECT_EQ(PixelAt(pixels, 0, 0).a, 0);
  objc_release(source);
}

TEST_F(ImageDrawingTest, TheRepresentationThatSuitsTheDestinationIsDrawn) {
  id image = drawing_test::NewImageOf(drawing_test::FilledBitmap(4, 4, {255, 0, 0, 255}));
  // The two representations differ in colour, so a single pixel tells which one was drawn.
  id large = appkit::NewBitmapRepresentation(drawing_test::FilledBitmap(16, 16, {0, 0, 255, 255}));
  objc::send<void>(image, objc::sel<"addRepresentation:">(), large);
  // The image holds the representation from here on, so the reference from its creation is given
  // back.
  objc_release(large);
  struct Case {
    // At 3 and 4 the 4-pixel representation is large enough. At 8 it is too small, so the 16-pixel
    // one is taken, and at 32, where neither is large enough, the larger one is.
    float size;
    Rgba expected;
  } cases[] = {
      {4, {255, 0, 0, 255}}, {3, {255, 0, 0, 255}}, {8, {0, 0, 255, 255}}, {32, {0, 0, 255, 255}}};
  for (const Case &c : cases) {
    imaging::Bitmap pixels = RenderedPixels(c.size, c.size, [&] {
      drawing_test::DrawImage(image, NSMakeRect(0, 0, c.size, c.size), NSZeroRect, 1, 1.0f);
    });
    EXPECT_EQ(PixelAt(pixels, 1, 1), c.expected) << c.size;
  }
  drawing_test::FillImage(image, 0, 1, 0, 1);  // now the cache draws, whatever the size
  // 8 points would have picked the blue representation above, so green can only come from the
  // cache.
  imaging::Bitmap pixels = RenderedPixels(
      8, 8, [&] { drawing_test::DrawImage(image, NSMakeRect(0, 0, 8, 8), NSZeroRect, 1, 1.0f); });
  EXPECT_EQ(PixelAt(pixels, 1, 1), (Rgba{0, 255, 0, 255}));
  objc_release(image);
}

TEST_F(ImageDrawingTest, AJpegIsDecodedWhenDrawn) {
  std::vector<std::uint8_t> jpeg = appkit_test::Encoded(
      imaging::Format::JPEG, drawing_test::FilledBitmap(16, 16, {200, 40, 40, 255}));
  id image = appkit_test::NewImageWith(objc::sel<"initWithData:">(), appkit_test::DataOf(jpeg));
  ASSERT_NE(image, nullptr);
  imaging::Bitmap pixels = RenderedPixels(
      8, 8, [&] { drawing_test::DrawImage(image, NSMakeRect(0, 0, 8, 8), NSZeroRect, 1, 1.0f); });
  Rgba p = PixelAt(pixels, 4, 4);
  // JPEG is lossy, so the colours may be a few levels off, while alpha has to be exactly opaque.
  EXPECT_NEAR(p.r, 200, 6);
  EXPECT_NEAR(p.g, 40, 6);
  EXPECT_EQ(p.a, 255);
  objc_release(image);
}

#if QVX_APPKIT_COREGRAPHICS
TEST_F(ImageDrawingTest, DrawingIntoACoreGraphicsContextAsTheHostBridgeDoes) {
  id image = drawing_test::NewImageOf(drawing_test::PositionBitmap(3, 2));
  drawing_test::Canvas canvas(3, 2);
  Class graphics = objc::cls<"NSGraphicsContext">();
  id context = objc::send<id>(graphics, objc::sel<"graphicsContextWithGraphicsPort:flipped:">(),
                              static_cast<void *>(canvas.context()), BOOL{NO});
  ASSERT_NE(context, nullptr);
  // The state is saved before the current context is replaced, so that the restore below brings
  // back the earlier one, which here is none.
  objc::send<void>(graphics, objc::sel<"saveGraphicsState">());
  objc::send<void>(graphics, objc::sel<"setCurrentContext:">(), context);
  drawing_test::DrawImage(image, NSMakeRect(0, 0, 3, 2), NSMakeRect(0, 0, 3, 2), 1, 1.0f);
  objc::send<void>(graphics, objc::sel<"restoreGraphicsState">());
  // Drawing may be held back until a flush, so the canvas memory is read only after this.
  objc::send<void>(context, objc::sel<"flushGraphics">());
  EXPECT_EQ(objc::send<id>(graphics, objc::sel<"currentContext">()), nullptr);
  for (int y = 0; y < 2; ++y) {  // the image's top row is the first row in memory
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.ArgbAt(x, y), (Rgba{40 * x, 40 * y, 100, 255}));
  }
  objc_release(image);
}
#endif

}  // namespace
