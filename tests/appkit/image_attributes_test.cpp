// NSImage's attributes (cache mode, the Boolean flags, the background colour, the two cache
// actions) with Cocoa's defaults, the point size changed without touching pixels, and the
// setters of NSImageRep on a decoded representation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppKit/ImageDrawing.h"
#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "objc/exception.hpp"

namespace {

using ImageAttributesTest = LeakCheckedTest;
using appkit_test::DataOf;
using appkit_test::SizeOf;

// The caller owns the image and has to release it. It has neither a size nor a representation yet.
id NewImage() {
  return objc::send<id>(objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()),
                        objc::sel<"init">());
}
// The caller owns this one as well. It holds one representation, decoded from a PNG of the given
// pixel size.
id NewDecodedImage(std::int32_t width, std::int32_t height) {
  return appkit_test::NewImageWith(objc::sel<"initWithData:">(),
                                   DataOf(appkit_test::PngBytes(width, height)));
}

// One Boolean attribute as data: the names of its two selectors and the value a new image should
// answer.
struct FlagCase {
  const char *getter;
  const char *setter;
  BOOL initial;
};
// The position in this table is also the position in the vectors Flags and Defaults build, so a
// row added here is covered by all the flag tests without further changes.
const FlagCase kFlags[] = {
    {"isTemplate", "setTemplate:", NO},
    {"isFlipped", "setFlipped:", NO},
    {"cacheDepthMatchesImageDepth", "setCacheDepthMatchesImageDepth:", NO},
    {"usesEPSOnResolutionMismatch", "setUsesEPSOnResolutionMismatch:", NO},
    {"prefersColorMatch", "setPrefersColorMatch:", YES},
    {"matchesOnMultipleResolution", "setMatchesOnMultipleResolution:", YES},
    {"isCachedSeparately", "setCachedSeparately:", NO},
    {"isDataRetained", "setDataRetained:", NO},
    {"scalesWhenResized", "setScalesWhenResized:", NO},
};

// The selector is registered at run time because its name comes from the table; objc::sel needs
// the name as a template argument.
BOOL Flag(id image, const FlagCase &flag) {
  return objc::send<BOOL>(image, sel_registerName(flag.getter));
}
void SetFlag(id image, const FlagCase &flag, BOOL value) {
  objc::send<void>(image, sel_registerName(flag.setter), value);
}
// Every flag's answer, in table order.
std::vector<BOOL> Flags(id image) {
  std::vector<BOOL> out;
  for (const FlagCase &flag : kFlags) out.push_back(Flag(image, flag));
  return out;
}
// Built in the same order as Flags, so the two vectors can be compared directly.
std::vector<BOOL> Defaults() {
  std::vector<BOOL> out;
  for (const FlagCase &flag : kFlags) out.push_back(flag.initial);
  return out;
}

unsigned CacheMode(id image) { return objc::send<unsigned>(image, objc::sel<"cacheMode">()); }

TEST_F(ImageAttributesTest, EveryInitialiserStartsWithCocoasDefaults) {
  // Three ways to make an image are covered: plain init, initialisation from data, and an image
  // with only a size.
  id images[] = {NewImage(), NewDecodedImage(3, 2), drawing_test::NewSizedImage(8, 8)};
  for (id image : images) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Flags(image), Defaults());
    EXPECT_EQ(CacheMode(image), 0u) << "NSImageCacheDefault";
    objc_release(image);
  }
}

TEST_F(ImageAttributesTest, EachFlagRoundTripsWithoutTouchingTheOthers) {
  for (const FlagCase &flag : kFlags) {
    SCOPED_TRACE(flag.setter);
    id image = NewImage();
    // The opposite of the default is set, because storing the default again could not show that
    // the setter works.
    const BOOL other = flag.initial != NO ? NO : YES;
    SetFlag(image, flag, other);
    std::vector<BOOL> expected = Defaults();
    // The subtraction gives the row's index, 1 for setFlipped: for example. It works only because
    // flag is a reference into kFlags; with a copy the index would be meaningless.
    expected[&flag - kFlags] = other;
    EXPECT_EQ(Flags(image), expected);
    SetFlag(image, flag, other);  // setting again keeps it
    EXPECT_EQ(Flag(image, flag), other);
    // Going back to the default shows that the flag can be changed in both directions.
    SetFlag(image, flag, flag.initial);
    EXPECT_EQ(Flags(image), Defaults());
    objc_release(image);
  }
}

TEST_F(ImageAttributesTest, AnyNonZeroFlagValueIsYes) {
  for (const FlagCase &flag : kFlags) {
    SCOPED_TRACE(flag.setter);
    id image = NewImage();
    // 2 has its lowest bit clear, so keeping just that bit would turn it into NO. The answer has
    // to be exactly YES, not merely non-zero.
    SetFlag(image, flag, static_cast<BOOL>(2));
    EXPECT_EQ(Flag(image, flag), YES);
    SetFlag(image, flag, static_cast<BOOL>(-1));
    EXPECT_EQ(Flag(image, flag), YES);
    objc_release(image);
  }
}

TEST_F(ImageAttributesTest, CacheModeIsKeptAsGiven) {
  id image = NewImage();
  // 0 follows 3 to show that the default can be set again, and the last value fills all 32 bits,
  // so narrower storage would show.
  for (unsigned mode : {1u, 2u, 3u, 0u, 7u, 0xFFFFFFFFu}) {  // 7 and up: not Cocoa's modes
    objc::send<void>(image, objc::sel<"setCacheMode:">(), mode);
    EXPECT_EQ(CacheMode(image), mode);
  }
  // The cache mode must not spill into the flags, whatever bits it has.
  EXPECT_EQ(Flags(image), Defaults());
  objc_release(image);
}

TEST_F(ImageAttributesTest, NilImagesAnswerZero) {
  id image = nullptr;
  for (const FlagCase &flag : kFlags) {
    SetFlag(image, flag, YES);
    // A message to nil answers zero, so even prefersColorMatch, which is YES on a new image, gives
    // NO here.
    EXPECT_EQ(Flag(image, flag), NO) << flag.getter;
  }
  EXPECT_EQ(CacheMode(image), 0u);
  // Nil also answers no colour at all, unlike a new image, which answers the clear colour.
  EXPECT_EQ(objc::send<id>(image, objc::sel<"backgroundColor">()), nullptr);
}

id BackgroundColor(id image) { return objc::send<id>(image, objc::sel<"backgroundColor">()); }
void SetBackgroundColor(id image, id color) {
  objc::send<void>(image, objc::sel<"setBackgroundColor:">(), color);
}
// The tests compare this with the image's answer by pointer, so they rely on clearColor giving the
// same object each time.
id ClearColor() { return objc::send<id>(objc::cls<"NSColor">(), objc::sel<"clearColor">()); }

TEST_F(ImageAttributesTest, BackgroundColourIsClearUntilSetAndThenTheColourSet) {
  id image = NewImage();
  ASSERT_NE(ClearColor(), nullptr);
  EXPECT_EQ(BackgroundColor(image), ClearColor());
  id red = objc::send<id>(objc::cls<"NSColor">(),
                          objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(), 1.0f, 0.0f, 0.0f,
                          1.0f);
  // The count is taken before the image sees the colour, so the checks below measure only the
  // references the image takes and gives back.
  const unsigned retains = objc_retainCount(red);
  SetBackgroundColor(image, red);
  EXPECT_EQ(BackgroundColor(image), red) << "the colour itself, not an equal one";
  EXPECT_EQ(objc_retainCount(red), retains + 1);
  SetBackgroundColor(image, red);
  EXPECT_EQ(objc_retainCount(red), retains + 1) << "setting it again takes no second reference";
  SetBackgroundColor(image, nullptr);
  EXPECT_EQ(BackgroundColor(image), ClearColor()) << "nil restores the default";
  EXPECT_EQ(objc_retainCount(red), retains);
  // The colour is set once more so that the image still holds it when it is released; otherwise
  // the last check would prove nothing.
  SetBackgroundColor(image, red);
  objc_release(image);
  EXPECT_EQ(objc_retainCount(red), retains) << "the image gives its colour back when it goes";
}

TEST_F(ImageAttributesTest, ABackgroundThatIsNoColourRaisesAndChangesNothing) {
  id image = NewImage();
  id white = objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">());
  SetBackgroundColor(image, white);
  // An array is a valid object that simply is not a colour, so the refusal has to come from a
  // check of its kind.
  id not_a_color = objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">());
  EXPECT_THROW(SetBackgroundColor(image, not_a_color), objc::Exception);
  // The old colour has to survive, which means the new value must be checked before the old one is
  // let go.
  EXPECT_EQ(BackgroundColor(image), white);
  objc_release(image);
}

// What drawing and encoding see of an image: its size, its representations and their pixels.
struct Snapshot {
  // The representations are kept as bare pointers without a reference, so they are only good for
  // comparing while the image is alive.
  NSSize size;
  std::vector<id> reps;
  std::vector<std::uint8_t> first_pixels;
};
// The pixels stay empty when the image has no representation or its pixels cannot be had. Tests
// that compare them should first make sure that there are some.
Snapshot SnapshotOf(id image) {
  Snapshot s{SizeOf(image), appkit_test::RepresentationsOf(image), {}};
  imaging::Bitmap bitmap;
  if (!s.reps.empty() && appkit::RepresentationPixels(s.reps[0], bitmap)) {
    s.first_pixels.assign(bitmap.pixels.get(), bitmap.pixels.get() + bitmap.byte_size());
  }
  return s;
}

TEST_F(ImageAttributesTest, RecacheAndCancelIncrementalLoadLeaveALoadedImageAsItIs) {
  id image = NewDecodedImage(5, 4);
  const Snapshot before = SnapshotOf(image);
  ASSERT_EQ(before.reps.size(), 1u);
  // 5 × 4 pixels of 4 bytes make 80. Without this check two empty snapshots would compare as
  // equal.
  ASSERT_EQ(before.first_pixels.size(), 5u * 4u * 4u);
  for (SEL action : {objc::sel<"recache">(), objc::sel<"cancelIncrementalLoad">()}) {
    SCOPED_TRACE(sel_getName(action));
    objc::send<void>(image, action);
    const Snapshot after = SnapshotOf(image);
    EXPECT_TRUE(NSEqualSizes(after.size, before.size));
    // The same objects are expected in the same order, not new ones with equal contents.
    EXPECT_EQ(after.reps, before.reps);
    EXPECT_EQ(after.first_pixels, before.first_pixels);
    EXPECT_EQ(objc::send<BOOL>(image, objc::sel<"isValid">()), YES);
  }
  objc_release(image);
}

// The kinds of the image's representations, in order: "cache" (lockFocus's NSCachedImageRep),
// "bitmap" (an NSBitmapImageRep, decoded or drawn into) or "other".
std::vector<std::string> RepKinds(id image) {
  std::vector<std::string> out;
  for (id rep : appkit_test::RepresentationsOf(image)) {
    out.push_back(objc::is_kind_of(rep, objc::cls<"NSCachedImageRep">())   ? "cache"
                  : objc::is_kind_of(rep, objc::cls<"NSBitmapImageRep">()) ? "bitmap"
                                                                           : "other");
  }
  return out;
}

TEST_F(ImageAttributesTest, RecacheDropsLockFocusCachesThatAnotherRepresentationCanReplace) {
  using Classes = std::vector<std::string>;
  const std::string bitmap = "bitmap", cache = "cache";
  struct Case {
    const char *what;
    bool decoded;
    // Selects what lockFocus leaves in the image: a cached representation or a bitmap one.
    appkit::FocusStore store;
    // The kinds expected after drawing and then after recache.
    Classes drawn, recached;
  } cases[] = {
      {"a decoded image's cache",
       true,
       appkit::FocusStore::CachedRepresentation,
       {bitmap, cache},
       {bitmap}},
      {"a cache that is all the image holds",
       false,
       appkit::FocusStore::CachedRepresentation,
       {cache},
       {cache}},
      {"a bitmap drawn into is no cache",
       true,
       appkit::FocusStore::BitmapRepresentation,
       {bitmap, bitmap},
       {bitmap, bitmap}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The store has to be chosen before the focus is locked, since that session creates the
    // representation.
    appkit::SetFocusStore(c.store);
    id image = c.decoded ? NewDecodedImage(4, 4) : drawing_test::NewSizedImage(4, 4);
    // Nothing needs to be drawn: an empty session is enough to add the representation.
    drawing_test::LockFocus(image);
    drawing_test::UnlockFocus(image);
    EXPECT_EQ(RepKinds(image), c.drawn);
    objc::send<void>(image, objc::sel<"recache">());
    EXPECT_EQ(RepKinds(image), c.recached);
    objc_release(image);
  }
  // The setting outlasts the test, so it is put back for those that read a cache. The loop above
  // only uses EXPECT, so a failed comparison does not skip this line.
  appkit::SetFocusStore(appkit::FocusStore::CachedRepresentation);
}

TEST_F(ImageAttributesTest, SetSizeChangesThePointsNotThePixels) {
  id image = NewDecodedImage(40, 20);
  const Snapshot before = SnapshotOf(image);
  // 100.1 has no exact binary form. The nearest single-precision value widens to
  // 100.09999847412109, whereas a size held in double precision could have answered 100.1.
  objc::send<void>(image, objc::sel<"setSize:">(), NSMakeSize(100.1f, 50));
  EXPECT_EQ(double(SizeOf(image).width), 100.09999847412109) << "single precision";
  EXPECT_EQ(double(SizeOf(image).height), 50.0);
  const Snapshot after = SnapshotOf(image);
  ASSERT_EQ(after.reps, before.reps);
  // The representation keeps its own 40 × 20 points; only the image's size has changed.
  EXPECT_TRUE(NSEqualSizes(SizeOf(after.reps[0]), NSMakeSize(40, 20)));
  EXPECT_EQ(appkit_test::PixelsWide(after.reps[0]), 40);
  EXPECT_EQ(after.first_pixels, before.first_pixels);
  objc_release(image);
}

TEST_F(ImageAttributesTest, DrawingFollowsTheNewPointSize) {
  // 2 × 2 pixels drawn at their own size, then at a point size of 4 × 4: each pixel covers
  // four points.
  id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(2, 2));
  for (float points : {2.0f, 4.0f}) {
    SCOPED_TRACE(points);
    objc::send<void>(source, objc::sel<"setSize:">(), NSMakeSize(points, points));
    id canvas = drawing_test::NewSizedImage(4, 4);
    drawing_test::LockFocus(canvas);
    // The zero rectangle stands for the whole source, and operation 1 copies it without blending.
    objc::send<void>(source, objc::sel<"drawAtPoint:fromRect:operation:fraction:">(), NSZeroPoint,
                     NSZeroRect, 1, 1.0f);
    drawing_test::UnlockFocus(canvas);
    imaging::Bitmap pixels = drawing_test::CachedPixels(canvas);
    const int covered = points == 4.0f ? 4 : 2;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Points count up from the bottom while pixel rows count down from the top. At 2 points
        // the image covers columns 0 and 1 of rows 2 and 3; at 4 points it covers the canvas.
        bool inside = x < covered && y >= 4 - covered;
        EXPECT_EQ(drawing_test::PixelAt(pixels, x, y).a, inside ? 255 : 0) << x << "," << y;
      }
    }
    // The top-left point shows the source's top-left pixel whatever the scale.
    EXPECT_EQ(drawing_test::PixelAt(pixels, 0, 4 - covered), (drawing_test::Rgba{0, 0, 100, 255}));
    // The bottom-right covered pixel has to show source pixel (1, 1), which is (40, 40, 100).
    EXPECT_EQ(drawing_test::PixelAt(pixels, covered - 1, 3),
              (drawing_test::Rgba{40, 40, 100, 255}));
    objc_release(canvas);
  }
  EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(source).at(0)), 2);
  objc_release(source);
}

TEST_F(ImageAttributesTest, RepresentationSettersChangeWhatItReportsNotItsPixels) {
  id image = NewDecodedImage(6, 3);
  id rep = appkit_test::RepresentationsOf(image).at(0);
  const Snapshot before = SnapshotOf(image);
  // None of the values set here match the 6 × 3 pixels actually held, so each getter below can
  // only be answering what was stored.
  objc::send<void>(rep, objc::sel<"setPixelsWide:">(), -12);  // stored as given
  objc::send<void>(rep, objc::sel<"setPixelsHigh:">(), 0);
  objc::send<void>(rep, objc::sel<"setBitsPerSample:">(), 16);
  objc::send<void>(rep, objc::sel<"setAlpha:">(), BOOL(NO));
  objc::send<void>(rep, objc::sel<"setOpaque:">(), BOOL(YES));
  objc::send<void>(rep, objc::sel<"setColorSpaceName:">(), NSDeviceWhiteColorSpace);
  objc::send<void>(rep, objc::sel<"setSize:">(), NSMakeSize(12.5f, 0.1f));
  EXPECT_EQ(appkit_test::PixelsWide(rep), -12);
  EXPECT_EQ(appkit_test::PixelsHigh(rep), 0);
  EXPECT_EQ(objc::send<int>(rep, objc::sel<"bitsPerSample">()), 16);
  EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"hasAlpha">()), NO);
  EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"isOpaque">()), YES);
  EXPECT_EQ(objc::send<id>(rep, objc::sel<"colorSpaceName">()), NSDeviceWhiteColorSpace);
  EXPECT_TRUE(NSEqualSizes(SizeOf(rep), NSMakeSize(12.5f, 0.1f)));
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSMakeSize(12.5f, 0.1f)))
      << "an image without a size of its own takes its first representation's";
  // Pixel access has to go by the real dimensions: a width of -12 or a height of 0 taken from the
  // setters would make the buffer size wrong.
  EXPECT_EQ(SnapshotOf(image).first_pixels, before.first_pixels);
  objc_release(image);
}

}  // namespace
