// A JPEG drawn at half its size or less reads a DCT-scaled decode instead of its full pixels:
// the load's check decode at an eighth when that is enough, else one new decode at the scale
// that still covers the destination, kept for later draws. What it draws stays close to the full
// decode drawn the same way, and the full pixels are decoded only when a draw or a caller needs
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AppKit/AppKit.h"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "imaging/pixel_memory.hpp"
#include "made_photos.hpp"
#include "objc/send.hpp"

namespace {

constexpr const char *kJpegDecodes = "imaging.decode.jpeg";
constexpr unsigned kInterpolationHigh = 3;
constexpr double kSame = 98.0;  // Psnr's answer for identical pixels is 99

std::vector<std::uint8_t> PhotoBytes() {  // 480 × 360, 4:2:0
  return appkit_test::FileBytes(appkit_test::CorpusDir() + "/jpeg/flower.jpg");
}

// A new image (+1) loaded from the bytes with initWithData:, its pixels waiting.
id LoadedImage(const std::vector<std::uint8_t> &bytes) {
  return appkit_test::NewImageWith(objc::sel<"initWithData:">(), appkit_test::DataOf(bytes));
}

// Premultiplied RGBA of `image` drawn whole into a new `width` × `height` canvas, with high
// interpolation.
imaging::Bitmap DrawnAt(id image, float width, float height) {
  id canvas = drawing_test::NewSizedImage(width, height);
  drawing_test::LockFocus(canvas);
  drawing_test::SetCurrentInterpolation(kInterpolationHigh);
  drawing_test::DrawImage(image, NSMakeRect(0, 0, width, height), NSZeroRect, 1, 1.0f);
  drawing_test::UnlockFocus(canvas);
  imaging::Bitmap pixels = drawing_test::CachedPixels(canvas);
  objc_release(canvas);
  return pixels;
}

// Peak signal-to-noise ratio of the colour samples of two RGBA bitmaps of one size, in dB.
double Psnr(const imaging::Bitmap &a, const imaging::Bitmap &b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  double sum = 0;
  long samples = 0;
  for (std::int32_t y = 0; y < std::min(a.height, b.height); ++y) {
    for (std::int32_t x = 0; x < std::min(a.width, b.width); ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d = double(a.row(y)[4 * x + c]) - double(b.row(y)[4 * x + c]);
        sum += d * d;
        ++samples;
      }
    }
  }
  if (samples == 0) return 0;
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(samples)));
}

// Counts the JPEG decodes `work` makes (the site is armed far beyond reach).
template <class Work>
int JpegDecodesDuring(Work work) {
  qvx_fault_arm(kJpegDecodes, 1 << 30, 0);
  work();
  const int calls = qvx_fault_calls(kJpegDecodes);
  qvx_fault_disarm_all();
  return calls;
}

// The photo loaded with initWithData:, and an image of its full decode to compare with.
class ScaledJpegDrawingTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    LeakCheckedTest::SetUp();
    const std::vector<std::uint8_t> bytes = PhotoBytes();
    ASSERT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, full_));
    reference_ = drawing_test::NewImageOf(full_.pages[0]);
    image_ = LoadedImage(bytes);
    ASSERT_NE(image_, nullptr);
  }
  void TearDown() override {
    objc_release(image_);
    objc_release(reference_);
    LeakCheckedTest::TearDown();
  }
  imaging::Decoded full_;
  id reference_ = nullptr;
  id image_ = nullptr;
};

TEST_F(ScaledJpegDrawingTest, AnEighthIsDrawnFromTheLoadsCheckDecodeAlone) {
  qvx_fault_arm(kJpegDecodes, 1, 1);  // any decode now fails, and the draw with it
  imaging::Bitmap drawn = DrawnAt(image_, 60, 45);
  EXPECT_EQ(qvx_fault_calls(kJpegDecodes), 0);
  qvx_fault_disarm_all();
  EXPECT_GT(Psnr(drawn, DrawnAt(reference_, 60, 45)), 34.0);
  // The full pixels were never made, and still come when asked for.
  id rep = appkit_test::RepresentationsOf(image_).front();
  std::uint8_t *data = nullptr;
  EXPECT_EQ(
      JpegDecodesDuring([&] { data = objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()); }),
      1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, full_.pages[0].pixels.get(), full_.pages[0].byte_size()), 0);
}

// Draws in order on one image: how many decodes each makes, and how close it is to the full
// decode drawn at that size.
TEST_F(ScaledJpegDrawingTest, EachDrawReadsTheCoarsestScaleThatCoversIt) {
  struct Case {
    float width, height;
    int decodes;
    double min_psnr;
    const char *why;
  };
  const Case cases[] = {
      {120, 90, 1, 38.0, "a quarter: decoded at 1/4"},
      {100, 75, 0, 38.0, "less than a quarter: the kept quarter"},
      {60, 45, 0, 44.0, "an eighth: the quarter is finer than needed, and kept"},
      {200, 150, 1, 42.0, "more than a quarter: decoded at 1/2"},
      {241, 180, 1, kSame, "one pixel more than half: the full pixels"},
      {60, 45, 0, kSame, "the full pixels are there now"},
  };
  for (const Case &c : cases) {
    imaging::Bitmap drawn;
    EXPECT_EQ(JpegDecodesDuring([&] { drawn = DrawnAt(image_, c.width, c.height); }), c.decodes)
        << c.why;
    EXPECT_GT(Psnr(drawn, DrawnAt(reference_, c.width, c.height)), c.min_psnr) << c.why;
  }
}

// A source rectangle asks for the scale of the whole image at that magnification: a quarter of
// the image drawn at 120 × 90 is the whole drawn at 240 × 180, too large for the check decode.
TEST_F(ScaledJpegDrawingTest, APartOfTheImageNeedsTheScaleOfTheWhole) {
  id canvas = drawing_test::NewSizedImage(120, 90);
  drawing_test::LockFocus(canvas);
  EXPECT_EQ(JpegDecodesDuring([&] {
              drawing_test::DrawImage(image_, NSMakeRect(0, 0, 120, 90),
                                      NSMakeRect(240, 180, 240, 180), 1, 1.0f);
            }),
            1);
  drawing_test::UnlockFocus(canvas);
  objc_release(canvas);
}

// A scaled decode that fails after the load's check decode succeeded can only have run out of
// memory: the draw raises NSMallocException, the destination keeps what it had, and a later draw
// tries again.
TEST_F(ScaledJpegDrawingTest, AFailedScaledDecodeRaisesAndIsTriedAgain) {
  id small = drawing_test::NewSizedImage(120, 90);
  drawing_test::LockFocus(small);
  qvx_fault_arm(kJpegDecodes, 1, 0);
  EXPECT_EQ(appkit_test::RaisedName([&] {
              drawing_test::DrawImage(image_, NSMakeRect(0, 0, 120, 90), NSZeroRect,
                                      NSCompositeCopy, 1.0f);
            }),
            "NSMallocException");
  EXPECT_EQ(qvx_fault_calls(kJpegDecodes), 1);
  qvx_fault_disarm_all();
  drawing_test::UnlockFocus(small);
  EXPECT_EQ(drawing_test::PixelAt(drawing_test::CachedPixels(small), 60, 45).a, 0);
  objc_release(small);
  imaging::Bitmap drawn = DrawnAt(image_, 120, 90);
  EXPECT_EQ(drawing_test::PixelAt(drawn, 60, 45).a, 255);
}

// A photo of more than 16 MiB of pixels drawn at its full size reads a decode of that drawing's
// own: the pixels go when it has drawn (each full-size drawing decodes again), and the
// representation's own pixels still come, and stay, when asked for. A smaller one keeps the
// decode (EachDrawReadsTheCoarsestScaleThatCoversIt).
TEST(LargeJpegDrawing, AFullSizeDrawingDecodesForItselfAlone) {
  constexpr int kSide = 2400;  // 17.3 MB of RGB
  const qvxtest::Bytes rgba = qvxtest::PhotoLikeRgba(kSide, kSide);
  imaging::Bitmap photo;
  ASSERT_TRUE(imaging::allocate(photo, kSide, kSide, 8, 4, true, imaging::ColorModel::RGB));
  std::memcpy(photo.pixels.get(), rgba.data(), rgba.size());
  const std::vector<std::uint8_t> jpeg = appkit_test::Encoded(imaging::Format::JPEG, photo);
  imaging::Decoded full;
  ASSERT_TRUE(imaging::decode(jpeg.data(), jpeg.size(), {}, full));
  void *pool = objc_autoreleasePoolPush();
  id image = LoadedImage(jpeg);
  ASSERT_NE(image, nullptr);
  id canvas = drawing_test::NewSizedImage(kSide, kSide);
  drawing_test::LockFocus(canvas);  // the canvas's drawing is made here
  const std::size_t held = imaging::pixel_memory_use().held;
  for (int draw = 0; draw < 2; ++draw) {
    SCOPED_TRACE(draw);
    EXPECT_EQ(JpegDecodesDuring([&] {
                drawing_test::DrawImage(image, NSMakeRect(0, 0, kSide, kSide), NSZeroRect, 1, 1);
              }),
              1);
    EXPECT_EQ(imaging::pixel_memory_use().held, held) << "the decode went with the drawing";
  }
  drawing_test::UnlockFocus(canvas);
  const imaging::Bitmap drawn = drawing_test::CachedPixels(canvas);
  for (int at : {0, 1234, kSide - 1}) {
    const std::uint8_t *p = full.pages[0].row(at) + 3 * at;
    EXPECT_EQ(drawing_test::PixelAt(drawn, at, at), (drawing_test::Rgba{p[0], p[1], p[2], 255}));
  }
  id rep = appkit_test::RepresentationsOf(image).front();
  std::uint8_t *data = nullptr;
  EXPECT_EQ(
      JpegDecodesDuring([&] { data = objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()); }),
      1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, full.pages[0].pixels.get(), full.pages[0].byte_size()), 0);
  EXPECT_EQ(JpegDecodesDuring([&] { objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()); }),
            0);
  objc_release(canvas);
  objc_release(image);
  objc_autoreleasePoolPop(pool);
}

}  // namespace
