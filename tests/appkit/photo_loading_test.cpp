// HEIC and WebP photos through AppKit: NSImage's data and pasteboard initialisers, the bitmap
// class's initialiser and +canInitWithData:, orientation applied or not, and damaged files,
// which leave nothing behind. The files are made with libheif's and libwebp's own encoders.
#include <gtest/gtest.h>

#include "appkit_test_support.hpp"
#include "corpus_files.hpp"
#include "made_photos.hpp"
#include "objc/debug.hpp"

namespace {

using appkit_test::DataOf;
using appkit_test::NewImageWith;
using qvxtest::Bytes;

using PhotoLoadingTest = LeakCheckedTest;
using PhotoPasteboardTest = PasteboardTest;

// Makes HEIC and WebP files in memory, takes a few GIF and PNG files from the corpus, and loads
// them through NSImage and NSBitmapImageRep to check pixel sizes, points, alpha, frame counts and
// orientation. Heic and Webp return file bytes, which DataOf wraps for the initialisers; the
// images and bitmaps made from them are owned and released by each test. Heic writes EXIF only for
// a non-zero dpi, and its orientation goes into the still's own field, while the EXIF block is
// always given orientation 1.
Bytes Heic(int width, int height, bool alpha = false, int orientation = 1, int dpi = 0) {
  qvxtest::HeifStill still;
  still.width = width;
  still.height = height;
  still.alpha = alpha;
  still.orientation = orientation;
  if (dpi != 0) still.exif = qvxtest::ExifTiff(1, std::uint32_t(dpi));
  return qvxtest::MakeHeif(still);
}

// The values are passed by position: swapping the two flags would still compile and make another
// kind of file.
Bytes Webp(int width, int height, bool lossless, bool alpha) {
  return qvxtest::MakeWebp({width, height, lossless, alpha});
}

// The result is owned by the caller. When the data is refused this returns nil, and the allocated
// object is then the initialiser's to free, since no caller has a pointer to it.
id BitmapFrom(id data) {
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
  return objc::send<id>(rep, objc::sel<"initWithData:">(), data);
}

BOOL CanInitWithData(id data) {
  return objc::send<BOOL>(objc::cls<"NSBitmapImageRep">(), objc::sel<"canInitWithData:">(), data);
}

TEST_F(PhotoLoadingTest, PhotosLoadAsOneBitmapWithTheirSizeInPoints) {
  // Points are pixels × 72 / dpi: the HEIC at 144 dpi is 40 pixels but 20 points wide. The files
  // without a resolution count one point to a pixel. An animated file gives one representation of
  // its canvas size, reported as having alpha.
  const struct {
    const char *what;
    Bytes bytes;
    int width, height;
    double points_wide;
    bool alpha;
  } cases[] = {
      {"HEIC", Heic(40, 30), 40, 30, 40, false},
      {"HEIC with alpha at 144 dpi", Heic(40, 30, true, 1, 144), 40, 30, 20, true},
      {"lossy WebP", Webp(33, 20, false, false), 33, 20, 33, false},
      {"lossless WebP with alpha", Webp(33, 20, true, true), 33, 20, 33, true},
      {"animated WebP", qvxtest::MakeAnimatedWebp(24, 16, 2), 24, 16, 24, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Empty bytes would test refusal instead of loading, so a file that could not be made or read
    // stops the test here.
    ASSERT_FALSE(c.bytes.empty());
    id data = DataOf(c.bytes);
    EXPECT_EQ(CanInitWithData(data), YES);
    id image = NewImageWith(objc::sel<"initWithData:">(), data);
    ASSERT_NE(image, nullptr);
    const std::vector<id> reps = appkit_test::RepresentationsOf(image);
    ASSERT_EQ(reps.size(), 1u);
    EXPECT_EQ(appkit_test::PixelsWide(reps[0]), c.width);
    EXPECT_EQ(appkit_test::PixelsHigh(reps[0]), c.height);
    EXPECT_NEAR(appkit_test::SizeOf(image).width, c.points_wide, 1e-3);
    EXPECT_EQ(objc::send<BOOL>(reps[0], objc::sel<"hasAlpha">()), c.alpha ? YES : NO);
    objc_release(image);
    // The same data object has already served the check and the image, so neither may use it up.
    id rep = BitmapFrom(data);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(appkit_test::PixelsWide(rep), c.width);
    objc_release(rep);
  }
}

// NSImageFrameCount: the frames of a GIF or WebP file on its representation, as Cocoa reports
// them (a still one has one); nil for formats without frames.
TEST_F(PhotoLoadingTest, FramesOfGifAndWebpAreTheRepresentationsFrameCount) {
  const struct {
    const char *what;
    Bytes bytes;
    int frames;  // 0: no frame count
  } cases[] = {
      {"animated WebP", qvxtest::MakeAnimatedWebp(24, 16, 3), 3},
      {"still WebP", Webp(33, 20, false, false), 1},
      {"animated GIF", qvxtest::FileBytes(qvxtest::CorpusPath("gif/dispose_bgnd.gif")), 5},
      {"still GIF", qvxtest::FileBytes(qvxtest::CorpusPath("gif/hopper.gif")), 1},
      {"HEIC", Heic(40, 30), 0},
      {"PNG", qvxtest::FileBytes(qvxtest::CorpusPath("png/basn2c08.png")), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    id image = NewImageWith(objc::sel<"initWithData:">(), DataOf(c.bytes));
    ASSERT_NE(image, nullptr);
    // The count is a property of the single representation, not one representation per frame. With
    // at(0) an empty list throws instead of being read past its end.
    id count = objc::send<id>(appkit_test::RepresentationsOf(image).at(0),
                              objc::sel<"valueForProperty:">(), NSImageFrameCount);
    // A format without frames must answer nil, not a number: intValue sent to nil gives 0, so
    // reading the value alone would hide the difference.
    if (c.frames == 0) {
      EXPECT_EQ(count, nullptr);
    } else {
      ASSERT_NE(count, nullptr);
      EXPECT_EQ(objc::send<int>(count, objc::sel<"intValue">()), c.frames);
    }
    objc_release(image);
  }
}

TEST_F(PhotoLoadingTest, RotationIsAppliedUnlessIgnored) {
  // Orientation 6 is a quarter turn, so 40 × 24 stored pixels become 24 × 40. The sides differ so
  // that a missing turn shows in the width. HEIC carries the turn in its irot property and WebP in
  // an EXIF chunk, so both routes are covered.
  const struct {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"HEIC irot", Heic(40, 24, false, 6)},
      {"WebP EXIF",
       qvxtest::WithWebpChunks(Webp(40, 24, true, false), qvxtest::ExifTiff(6, 0), {})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    id turned = NewImageWith(objc::sel<"initWithData:">(), DataOf(c.bytes));
    id stored = NewImageWith(objc::sel<"initWithDataIgnoringOrientation:">(), DataOf(c.bytes));
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(turned).at(0)), 24);
    EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(stored).at(0)), 40);
    // The size in points must turn with the pixels: with no resolution in the file, the 40 stored
    // columns become a height of 40 points.
    EXPECT_NEAR(appkit_test::SizeOf(turned).height, 40, 1e-3);
    objc_release(turned);
    objc_release(stored);
  }
}

TEST_F(PhotoLoadingTest, DamagedPhotosAreRefusedLeavingNothing) {
  const Bytes heic = Heic(32, 32);
  const Bytes webp = Webp(32, 32, false, true);
  // Each piece keeps the start of its file, so the format can still be recognised; a matching
  // signature must not be enough to accept it. The pieces range from a HEIC lacking only its last
  // 16 bytes to a WebP cut to 30, of which the RIFF header takes 12.
  const std::vector<Bytes> damaged = {
      Bytes(heic.begin(), heic.begin() + heic.size() / 2),
      Bytes(heic.begin(), heic.end() - 16),
      Bytes(webp.begin(), webp.begin() + webp.size() / 2),
      Bytes(webp.begin(), webp.begin() + 30),
  };
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    id data = DataOf(damaged[i]);
    // Counted after the data object is made, so that it does not show as a difference. The total
    // covers every class, and so also catches helper objects left by a refused load.
    const std::size_t live = objc::live_total();
    EXPECT_EQ(CanInitWithData(data), NO);
    EXPECT_EQ(NewImageWith(objc::sel<"initWithData:">(), data), nullptr);
    EXPECT_EQ(BitmapFrom(data), nullptr);
    // Compared without draining a pool first, so a refused load may not leave even an autoreleased
    // object waiting.
    EXPECT_EQ(objc::live_total(), live);
  }
}

TEST_F(PhotoPasteboardTest, PhotosOnThePasteboardLoad) {
  // Each width is different, so an image left from an earlier round could not pass for the new
  // one.
  const struct {
    const char *type;
    Bytes bytes;
    int width;
  } cases[] = {
      {"public.heic", Heic(20, 10), 20},
      {"public.heif", Heic(22, 10), 22},
      {"org.webmproject.webp", Webp(18, 10, false, false), 18},
      {"public.png", Webp(14, 10, true, false), 14},  // sniffed by content, not by type
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    // Without this the type set in the previous round could stay beside the new one and be the one
    // that loads.
    objc::send<int>(pasteboard_, objc::sel<"clearContents">());
    id type = objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(), c.type);
    objc::send<BOOL>(pasteboard_, objc::sel<"setData:forType:">(), DataOf(c.bytes), type);
    // The class must say yes before the load is tried. The result of setData:forType: is not
    // looked at, so data that was not stored shows up here.
    EXPECT_EQ(objc::send<BOOL>(objc::cls<"NSImage">(), objc::sel<"canInitWithPasteboard:">(),
                               pasteboard_),
              YES);
    id image = NewImageWith(objc::sel<"initWithPasteboard:">(), pasteboard_);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(image).at(0)), c.width);
    objc_release(image);
  }
}

}  // namespace
