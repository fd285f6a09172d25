// -[NSImage lockFocus] and -unlockFocus: the cached representation they draw into, what it
// starts with, the graphics state around them, images that cannot be drawn into, the switch
// that draws into bitmap representations instead, and memory that runs out (which raises, as in
// Cocoa).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AppKit/AppKit.h"
#include "AppKit/ImageDrawing.h"
#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "imaging/codecs.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

using ImageFocusTest = LeakCheckedTest;
using drawing_test::CachedPixels;
using drawing_test::PixelAt;
using drawing_test::Rgba;

using drawing_test::CurrentContext;

// Gives the class names in the order the image lists its representations, so one equality check
// covers their number, kind and order. object_getClass reads the class straight from the object
// instead of sending it a message.
std::vector<std::string> RepClasses(id image) {
  std::vector<std::string> names;
  for (id rep : appkit_test::RepresentationsOf(image)) {
    names.push_back(class_getName(object_getClass(rep)));
  }
  return names;
}

// Really sends the unlock: if the image did have the focus, this call would take it away and
// return false. An exception of another name gives false as well.
bool RaisesInconsistency(id image) {
  return appkit_test::RaisedName([&] { drawing_test::UnlockFocus(image); }) ==
         "NSInternalInconsistencyException";
}

TEST_F(ImageFocusTest, LockFocusDrawsIntoACachedRepresentationOfTheImagesSize) {
  id image = drawing_test::NewSizedImage(3, 2);
  drawing_test::LockFocus(image);
  id context = CurrentContext();
  ASSERT_NE(context, nullptr);
  // Without setFlipped: the context has its origin at the bottom left, which the row arithmetic in
  // the other tests relies on.
  EXPECT_EQ(objc::send<BOOL>(context, objc::sel<"isFlipped">()), NO);
  EXPECT_EQ(objc::send<void *>(context, objc::sel<"graphicsPort">()), nullptr);
  drawing_test::UnlockFocus(image);
  EXPECT_EQ(CurrentContext(), nullptr);
  ASSERT_EQ(RepClasses(image), std::vector<std::string>{"NSCachedImageRep"});
  id cache = drawing_test::CacheOf(image);
  EXPECT_TRUE(objc::send<BOOL>(cache, objc::sel<"isKindOfClass:">(), objc::cls<"NSImageRep">()));
  // Tells the default store from the bitmap one that FocusStoreTest switches to: both are
  // NSImageReps, but this one must not be an NSBitmapImageRep.
  EXPECT_FALSE(
      objc::send<BOOL>(cache, objc::sel<"isKindOfClass:">(), objc::cls<"NSBitmapImageRep">()));
  EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(cache), NSMakeSize(3, 2)));
  EXPECT_EQ(appkit_test::PixelsWide(cache), 3);
  EXPECT_EQ(appkit_test::PixelsHigh(cache), 2);
  EXPECT_EQ(PixelAt(CachedPixels(image), 2, 1), (Rgba{0, 0, 0, 0}));  // transparent at first
  drawing_test::LockFocus(image);                                     // the same cache again
  drawing_test::UnlockFocus(image);
  // Compares pointers, not contents: with the size unchanged, a second lock must reuse the
  // representation and not replace it with an equal one.
  EXPECT_EQ(drawing_test::CacheOf(image), cache);
  objc_release(image);
}

TEST_F(ImageFocusTest, RectFillLandsWhereUnflippedAndFlippedCoordinatesSay) {
  for (BOOL flipped : {NO, YES}) {
    SCOPED_TRACE(int(flipped));
    id image = drawing_test::NewSizedImage(2, 4);
    objc::send<void>(image, objc::sel<"setFlipped:">(), flipped);
    drawing_test::LockFocus(image);
    EXPECT_EQ(objc::send<BOOL>(CurrentContext(), objc::sel<"isFlipped">()), flipped);
    objc::send<void>(objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">()),
                     objc::sel<"set">());
    NSRectFill(NSMakeRect(0, 0, 2, 1));  // y = 0 is the bottom row, or the top one when flipped
    drawing_test::UnlockFocus(image);
    imaging::Bitmap pixels = CachedPixels(image);
    // Bitmap rows count from the top. In an image 4 high, the unflipped strip from y = 0 to 1 is
    // the last row, 4 - 1 = 3; flipped, it is row 0. Checking the opposite edge too catches a fill
    // that covers everything.
    int filled = flipped ? 0 : 3, clear = flipped ? 3 : 0;
    EXPECT_EQ(PixelAt(pixels, 1, filled), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 1, clear), (Rgba{0, 0, 0, 0}));
    objc_release(image);
  }
}

TEST_F(ImageFocusTest, AFirstCacheStartsWithWhatTheImageShowed) {
  id image = drawing_test::NewImageOf(drawing_test::PositionBitmap(3, 3));
  drawing_test::LockFocus(image);
  drawing_test::UnlockFocus(image);
  // The bitmap the image came with stays first in the list, and the cache is added after it.
  EXPECT_EQ(RepClasses(image), (std::vector<std::string>{"NSBitmapImageRep", "NSCachedImageRep"}));
  imaging::Bitmap pixels = CachedPixels(image);
  for (int y = 0; y < 3; ++y) {
    // The colour encodes the position: pixel (2, 1) must be {80, 40, 100, 255}. A first cache that
    // came out mirrored, upside down or with x and y swapped would therefore show here, which one
    // flat colour would hide.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(pixels, x, y), (Rgba{40 * x, 40 * y, 100, 255}));
  }
  objc_release(image);
}

TEST_F(ImageFocusTest, ANewSizeGetsANewCacheKeepingTheDrawing) {
  id image = drawing_test::NewSizedImage(2, 2);
  drawing_test::FillImage(image, 1, 0, 0, 1);
  // The extra retain keeps the old cache's address in use after the image drops it. Otherwise the
  // new cache could be allocated at the same address, and the pointer comparison below would fail
  // by chance.
  id old_cache = objc_retain(drawing_test::CacheOf(image));
  objc::send<void>(image, objc::sel<"setSize:">(), NSMakeSize(4, 4));
  drawing_test::LockFocus(image);
  drawing_test::UnlockFocus(image);
  // One entry, not two: the cache of the old size is replaced and does not stay beside the new
  // one.
  ASSERT_EQ(RepClasses(image), std::vector<std::string>{"NSCachedImageRep"});
  EXPECT_NE(drawing_test::CacheOf(image), old_cache);
  EXPECT_EQ(appkit_test::PixelsWide(drawing_test::CacheOf(image)), 4);
  // Pixel (3, 3) lies outside the old 2 × 2 cache, so red there shows that the old drawing was
  // scaled up to the new size and not copied into a corner.
  EXPECT_EQ(PixelAt(CachedPixels(image), 3, 3), (Rgba{255, 0, 0, 255}));
  objc_release(old_cache);
  objc_release(image);
}

TEST_F(ImageFocusTest, FractionalSizesRoundTheCacheUp) {
  id image = drawing_test::NewSizedImage(10.5f, 20.25f);
  // The fill covers 10.5 × 20.25 points of an 11 × 21 pixel cache, so the last column is covered
  // by half and the last row by a quarter. That gives 255 × 0.5 = 127.5, stored as 128, and 255 ×
  // 0.25 = 63.75, stored as 64. Blue equals alpha in both because the pixels are premultiplied.
  drawing_test::FillImage(image, 0, 0, 1, 1);
  id cache = drawing_test::CacheOf(image);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(appkit_test::PixelsWide(cache), 11);
  EXPECT_EQ(appkit_test::PixelsHigh(cache), 21);
  imaging::Bitmap pixels = CachedPixels(image);
  EXPECT_EQ(PixelAt(pixels, 0, 0), (Rgba{0, 0, 255, 255}));    // the image's top is the cache's
  EXPECT_EQ(PixelAt(pixels, 10, 10), (Rgba{0, 0, 128, 128}));  // half a point covered
  EXPECT_EQ(PixelAt(pixels, 0, 20), (Rgba{0, 0, 64, 64}));     // a quarter
  objc_release(image);
}

TEST_F(ImageFocusTest, LockFocusSavesTheGraphicsStateAndUnlockFocusRestoresIt) {
  id outer = drawing_test::NewSizedImage(2, 2), inner = drawing_test::NewSizedImage(2, 2);
  drawing_test::LockFocus(outer);
  id outer_context = CurrentContext();
  objc::send<void>(outer_context, objc::sel<"setImageInterpolation:">(), 3u);
  drawing_test::LockFocus(inner);
  EXPECT_NE(CurrentContext(), outer_context);
  // Changes the outer context while the inner image has the focus. The unlock must bring back the
  // 3 that was set before the inner lock, so restoring the current context pointer alone would not
  // pass: the context's settings have to be saved and restored too.
  objc::send<void>(outer_context, objc::sel<"setImageInterpolation:">(), 1u);
  drawing_test::UnlockFocus(inner);
  EXPECT_EQ(CurrentContext(), outer_context);
  EXPECT_EQ(objc::send<unsigned>(outer_context, objc::sel<"imageInterpolation">()), 3u);
  drawing_test::UnlockFocus(outer);
  EXPECT_EQ(CurrentContext(), nullptr);
  objc_release(inner);
  objc_release(outer);
}

TEST_F(ImageFocusTest, UnlockFocusWithoutTheFocusRaises) {
  id image = drawing_test::NewSizedImage(2, 2), other = drawing_test::NewSizedImage(2, 2);
  // No lock has happened at all here, so there is no focus to give up.
  EXPECT_TRUE(RaisesInconsistency(image));
  drawing_test::LockFocus(image);
  EXPECT_TRUE(RaisesInconsistency(other));  // not the latest lockFocus
  // The refused unlock of the other image must leave this image's focus in place: this call has to
  // succeed, and no context may remain after it.
  drawing_test::UnlockFocus(image);
  EXPECT_EQ(CurrentContext(), nullptr);
  objc_release(other);
  objc_release(image);
}

TEST_F(ImageFocusTest, SizesThatCannotBeDrawnIntoLockAndUnlockButDrawNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Covers zero on one or both sides, a negative side, infinity, NaN, and sizes too large in both
  // directions or in one. NaN needs its own case because every ordered comparison with it is
  // false, so a test such as width <= 0 lets it through.
  const NSSize sizes[] = {{0, 0}, {0, 5}, {-1, 4}, {inf, 2}, {nan, nan}, {1e9f, 1e9f}, {1e9f, 1}};
  for (const NSSize &size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    id image = drawing_test::NewSizedImage(size.width, size.height);
    qvx_fault_arm("imaging.surface", 1000000, 0);  // armed far ahead only to count its calls
    qvx_fault_arm("imaging.alloc", 1000000, 0);
    drawing_test::LockFocus(image);
    ASSERT_NE(CurrentContext(), nullptr);
    // Code that draws between lock and unlock must not have to know that the image has no pixels:
    // setting a colour and filling work as usual and leave no trace.
    drawing_test::SetFillColor(1, 1, 1, 1);
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    drawing_test::UnlockFocus(image);
    // Zero calls means that the size is turned down before any pixel memory is asked for, not
    // after a huge request has failed. The counts are read while the sites are still armed.
    EXPECT_EQ(qvx_fault_calls("imaging.surface"), 0);
    EXPECT_EQ(qvx_fault_calls("imaging.alloc"), 0);
    qvx_fault_disarm_all();
    EXPECT_EQ(CurrentContext(), nullptr);
    EXPECT_TRUE(appkit_test::RepresentationsOf(image).empty());
    objc_release(image);
  }
}

// A focus that cannot be set up raises, as Cocoa does, and leaves no focus, no context and no
// saved state behind; the image keeps what it had, and the next lockFocus draws.
TEST_F(ImageFocusTest, MemoryThatRunsOutRaisesAndLeavesNoFocusBehind) {
  // One case for each allocation site that setting up a focus passes through; the flag tells
  // whether the cache was already in place when that site failed.
  struct Case {
    const char *site;
    bool cache_made;  // only the context is missing: the cache stays as it started
  } cases[] = {
      {"imaging.surface", false}, {"appkit.imagerep.alloc", false}, {"appkit.cache.alloc", false},
      {"objc.alloc", false},      {"appkit.context.alloc", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.site);
    id image = drawing_test::NewSizedImage(4, 4);
    qvx_fault_arm(c.site, 1, 0);
    EXPECT_EQ(appkit_test::RaisedName([&] { drawing_test::LockFocus(image); }),
              "NSImageCacheException");
    // Disarmed before the checks below, which allocate memory of their own.
    qvx_fault_disarm_all();
    EXPECT_EQ(CurrentContext(), nullptr);
    EXPECT_TRUE(RaisesInconsistency(image)) << "the image does not have the focus";
    // An ASSERT, because the block below reads the cache's pixels and needs it to exist.
    ASSERT_EQ(drawing_test::CacheOf(image) != nullptr, c.cache_made);
    if (c.cache_made) {
      EXPECT_EQ(PixelAt(CachedPixels(image), 1, 1), (Rgba{0, 0, 0, 0}));
    }
    // Uses the same image that just failed, not a fresh one, to show that the failure left nothing
    // in it that blocks a later lock.
    drawing_test::FillImage(image, 1, 1, 1, 1);
    EXPECT_EQ(PixelAt(CachedPixels(image), 1, 1), (Rgba{255, 255, 255, 255}));
    objc_release(image);
  }
}

// A fill or a draw inside the focus that loses its scratch memory raises NSMallocException and
// changes nothing; the focus is still the image's, and unlocks.
TEST_F(ImageFocusTest, DrawingThatLosesItsScratchMemoryRaises) {
  // Drawn before any fault is armed, and released after the loop because the draw lambdas capture
  // it by reference.
  id source = drawing_test::NewSizedImage(2, 2);
  drawing_test::FillImage(source, 1, 0, 0, 1);
  const struct {
    const char *what;
    const char *site;
    std::function<void()> draw;
  } cases[] = {
      {"NSRectFill", "imaging.surface", [] { NSRectFill(NSMakeRect(0, 0, 4, 4)); }},
      {"NSRectFill", "imaging.pixman.image", [] { NSRectFill(NSMakeRect(0, 0, 4, 4)); }},
      {"a scaled draw", "imaging.surface",
       [&] {
         // Stretches 2 × 2 to 4 × 4, so the draw has to scale and needs scratch memory of its own.
         drawing_test::DrawImage(source, NSMakeRect(0, 0, 4, 4), NSMakeRect(0, 0, 2, 2),
                                 NSCompositeCopy, 1.0f);
       }},
      {"a scaled draw", "imaging.pixman.image",
       [&] {
         drawing_test::DrawImage(source, NSMakeRect(0, 0, 4, 4), NSMakeRect(0, 0, 2, 2),
                                 NSCompositeCopy, 1.0f);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " without " << c.site);
    id image = drawing_test::NewSizedImage(4, 4);
    drawing_test::LockFocus(image);
    drawing_test::SetFillColor(0, 0, 1, 1);
    // Armed only after lockFocus, which takes memory from imaging.surface itself. Armed earlier,
    // the fault would hit the lock, which raises NSImageCacheException, and the draw would never
    // run.
    qvx_fault_arm(c.site, 1, 1);
    EXPECT_EQ(appkit_test::RaisedName(c.draw), "NSMallocException");
    qvx_fault_disarm_all();
    EXPECT_NE(CurrentContext(), nullptr);
    drawing_test::UnlockFocus(image);
    EXPECT_EQ(CurrentContext(), nullptr);
    // The cache began transparent and must still be so: a draw that fails leaves no part of its
    // result behind.
    EXPECT_EQ(PixelAt(CachedPixels(image), 1, 1), (Rgba{0, 0, 0, 0}));
    objc_release(image);
  }
  objc_release(source);
}

// The focus store is a global setting, so it is put back in TearDown. GoogleTest runs that even
// when an ASSERT has left the test early, and the tests that follow find the default again.
class FocusStoreTest : public ImageFocusTest {
 protected:
  void TearDown() override {
    appkit::SetFocusStore(appkit::FocusStore::CachedRepresentation);
    ImageFocusTest::TearDown();
  }
};

TEST_F(FocusStoreTest, TheSwitchDrawsIntoABitmapRepresentationInstead) {
  appkit::SetFocusStore(appkit::FocusStore::BitmapRepresentation);
  EXPECT_EQ(appkit::CurrentFocusStore(), appkit::FocusStore::BitmapRepresentation);
  id image = drawing_test::NewSizedImage(2, 2);
  drawing_test::FillImage(image, 1, 0, 0, 0.6f);
  ASSERT_EQ(RepClasses(image), std::vector<std::string>{"NSBitmapImageRep"});
  id rep = appkit_test::RepresentationsOf(image).front();
  imaging::Bitmap pixels;
  ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
  EXPECT_TRUE(pixels.premultiplied);
  // An alpha of 0.6 is stored as 0.6 × 255 = 153, and full red premultiplied by it is 153 as well.
  // Straight alpha would have kept red at 255.
  EXPECT_EQ(PixelAt(pixels, 1, 1), (Rgba{153, 0, 0, 153}));
  drawing_test::LockFocus(image);  // draws on into the same bitmap
  drawing_test::SetFillColor(0, 0, 1, 1);
  NSRectFill(NSMakeRect(0, 0, 1, 1));
  drawing_test::UnlockFocus(image);
  // The same pointer and nothing beside it: the second lock added no representation.
  ASSERT_EQ(appkit_test::RepresentationsOf(image), std::vector<id>{rep});
  ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
  // The 1 × 1 fill at the origin is the bottom left pixel, row 1 of 2. Its neighbour (1, 1) keeps
  // the earlier red, so the second lock did not clear the bitmap.
  EXPECT_EQ(PixelAt(pixels, 0, 1), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(pixels, 1, 1), (Rgba{153, 0, 0, 153}));
  objc_release(image);
}

TEST_F(FocusStoreTest, ADecodedBitmapIsNotDrawnInto) {
  appkit::SetFocusStore(appkit::FocusStore::BitmapRepresentation);
  // Blue 255 over alpha 153 cannot be a premultiplied pixel, since there no colour exceeds its
  // alpha. Any conversion or drawing in place would therefore change these values.
  id image = drawing_test::NewImageOf(drawing_test::FilledBitmap(2, 2, {0, 0, 255, 153}));
  id decoded = appkit_test::RepresentationsOf(image).front();
  drawing_test::FillImage(image, 1, 1, 1, 1);
  std::vector<id> reps = appkit_test::RepresentationsOf(image);
  // The drawing went into a second representation, placed after the decoded one, which keeps its
  // pixels although the whole image was filled with opaque white.
  ASSERT_EQ(reps.size(), 2u);
  EXPECT_EQ(reps[0], decoded);
  imaging::Bitmap pixels;
  ASSERT_TRUE(appkit::RepresentationPixels(decoded, pixels));
  EXPECT_EQ(PixelAt(pixels, 0, 0), (Rgba{0, 0, 255, 153}));
  objc_release(image);
}

}  // namespace

namespace {

// The cache's TIFF data is written from its surface row by row; it must be the file its
// premultiplied bitmap gives, resolution included (a fractional size changes it), for each
// compression.
TEST_F(ImageFocusTest, CachedTiffDataIsTheFileOfItsPremultipliedPixels) {
  // A width of 7.5 points takes 8 pixels, which makes 8 / 7.5 × 72 = 76.8 pixels per inch across,
  // while 5 points in 5 pixels stay at 72 down. The two resolutions differ, so swapping or
  // dropping one changes the file.
  id image = drawing_test::NewSizedImage(7.5f, 5);
  drawing_test::FillImage(image, 0.2f, 0.6f, 1.0f, 0.4f);  // partly transparent
  drawing_test::LockFocus(image);
  drawing_test::SetFillColor(1, 0, 0, 1);
  // Puts an opaque block in columns 1 to 3 of rows 2 and 3, so the rows are not all alike and
  // writing them in the wrong order shows.
  NSRectFill(NSMakeRect(1, 1, 3, 2));
  drawing_test::UnlockFocus(image);
  const imaging::Bitmap pixels = CachedPixels(image);
  ASSERT_TRUE(pixels.premultiplied);
  // The TIFF tag values for no compression, LZW and PackBits.
  for (unsigned compression : {1u, 5u, 32773u}) {
    SCOPED_TRACE(compression);
    imaging::EncodeOptions options;
    options.tiff_compression = int(compression);
    imaging::EncodedBytes encoded;
    ASSERT_TRUE(imaging::encode_tiff({pixels}, options, encoded));
    const std::vector<std::uint8_t> expected(encoded.begin(), encoded.end());
    id data = objc::send<id>(image, objc::sel<"TIFFRepresentationUsingCompression:factor:">(),
                             compression, 0.0f);
    ASSERT_NE(data, nullptr);
    // Compares whole files byte for byte, so tags and layout have to agree as well as pixels.
    EXPECT_EQ(drawing_test::BytesOf(data), expected);
  }
  objc_release(image);
}

}  // namespace
