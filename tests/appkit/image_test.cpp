// NSImage's size, its list of representations and its validity, and images counted live by the
// runtime until released.
#include <cmath>
#include <limits>

#include "AppKit/AppKit.h"
#include "appkit_test_support.hpp"
#include "fault/fault.h"
#include "leak_checked_test.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

using ImageTest = LeakCheckedTest;

// Drives NSImage through runtime messages and checks what it answers about its size, its
// representations and its validity. The helpers make the raw material: an allocated image still to
// be initialised, a bare NSImageRep, and a bitmap representation decoded from PNG bytes. Images
// and bare representations come back owned, so the tests release them; DecodedRep's results are
// not owned and must not be released. Live counts are compared with one taken earlier in the same
// test, and an armed fault is disarmed before anything that has to succeed.
std::size_t LiveImages() { return objc::live_count(objc::cls<"NSImage">()); }
id Alloc() { return objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()); }
NSSize SizeOf(id image) { return objc::send<NSSize>(image, objc::sel<"size">()); }

// NaN never equals itself, so a plain comparison would fail the NaN size even when it comes back
// as given.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST_F(ImageTest, InitWithSizeKeepsTheFloatsExactly) {
  // Values that rounding to whole points, clamping or flushing would change: 480.25 has a
  // fraction, -0.5 would become 0 if clamped, and the smallest denormal is lost if flushed to
  // zero.
  const NSSize sizes[] = {
      NSMakeSize(640.5f, 480.25f),
      NSMakeSize(66.6666718f, 100),
      NSMakeSize(0, 0),
      NSMakeSize(-10, -0.5f),  // accepted as given
      NSMakeSize(1e30f, std::numeric_limits<float>::denorm_min()),
      NSMakeSize(std::numeric_limits<float>::quiet_NaN(), 1),
  };
  std::size_t live = LiveImages();
  for (const NSSize &size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), size);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(LiveImages(), live + 1);
    NSSize back = SizeOf(image);
    EXPECT_TRUE(SameFloat(back.width, size.width));
    EXPECT_TRUE(SameFloat(back.height, size.height));
    objc_release(image);
    // One release must bring the count straight back, so nothing else, an autorelease pool
    // included, may still hold the image.
    EXPECT_EQ(LiveImages(), live);
  }
}

TEST_F(ImageTest, InitMakesAnEmptyImageOfNoSize) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSZeroSize));
  id representations = objc::send<id>(image, objc::sel<"representations">());
  // A message to nil answers zero, so without this check the count below would pass for a missing
  // list too.
  ASSERT_NE(representations, nullptr);
  EXPECT_EQ(objc::send<unsigned>(representations, objc::sel<"count">()), 0u);
  objc_release(image);
}

TEST_F(ImageTest, SetSizeReplacesTheSize) {
  id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), NSMakeSize(1, 2));
  objc::send<void>(image, objc::sel<"setSize:">(), NSMakeSize(300.125f, 200.5f));
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSMakeSize(300.125f, 200.5f)));
  objc_release(image);
}

TEST_F(ImageTest, AllocationFaultsGiveNilAndNilAnswersZeroSize) {
  for (const char *site : {"appkit.image.alloc", "objc.alloc"}) {
    SCOPED_TRACE(site);
    std::size_t live = LiveImages();
    // The site's first call fails. If alloc itself gives nil, initWithSize: goes to nil and gives
    // nil again, so the checks below hold whichever step failed.
    qvx_fault_arm(site, 1, 0);
    id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), NSMakeSize(5, 5));
    EXPECT_EQ(image, nullptr);
    // The receiver is nil here: a struct returned from nil has to be all zeros, not whatever the
    // return storage held.
    EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSZeroSize));
    EXPECT_EQ(LiveImages(), live);
    qvx_fault_disarm_all();
  }
}

// Owned by the caller (+1). It has no pixels, so it can take a place in an image's list without
// making the image valid.
id NewBareRep() {
  return objc::send<id>(objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"alloc">()),
                        objc::sel<"init">());
}

// The size in points is pixels × 72 / dpi, so at the default 72 one pixel is one point. The result
// comes from a class method and is not the caller's to release.
id DecodedRep(std::int32_t width, std::int32_t height, double dpi = 72) {
  return objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                        appkit_test::DataOf(appkit_test::PngBytes(width, height, dpi)));
}

TEST_F(ImageTest, AddedRepresentationsAreRetainedInOrderOnce) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  id first = NewBareRep();
  id second = NewBareRep();
  objc::send<void>(image, objc::sel<"addRepresentation:">(), first);
  objc::send<void>(image, objc::sel<"addRepresentation:">(), second);
  objc::send<void>(image, objc::sel<"addRepresentation:">(), first);  // held already
  // Nil is ignored without raising, unlike an object of the wrong class
  // (AddingSomethingElseRaises).
  objc::send<void>(image, objc::sel<"addRepresentation:">(), static_cast<id>(nullptr));
  EXPECT_EQ(appkit_test::RepresentationsOf(image), (std::vector<id>{first, second}));
  // Counted while the test still owns `first`; if the image had not retained it, the release below
  // would free it and lower the count.
  std::size_t live = objc::live_count(objc::cls<"NSImageRep">());
  objc_release(first);
  EXPECT_EQ(objc::live_count(objc::cls<"NSImageRep">()), live) << "the image keeps it";
  // Taken before the removal: it must go on counting two, so the list handed out cannot be the
  // image's own changing one.
  id snapshot = objc::send<id>(image, objc::sel<"representations">());
  objc::send<void>(image, objc::sel<"removeRepresentation:">(), first);
  EXPECT_EQ(appkit_test::RepresentationsOf(image), std::vector<id>{second});
  EXPECT_EQ(objc::send<unsigned>(snapshot, objc::sel<"count">()), 2u) << "a snapshot";
  objc_release(second);
  objc_release(image);
}

// The list is never nil: a caller cannot take a list that could not be made for an image
// without representations.
TEST_F(ImageTest, ARepresentationListThatCannotBeMadeRaises) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  id rep = NewBareRep();
  objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
  for (const char *site : {"ns.alloc", "objc.alloc"}) {
    SCOPED_TRACE(site);
    // Armed only once the image holds `rep`, so that the call that fails belongs to
    // `representations` and not to the setup.
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(
        appkit_test::RaisedName([&] { objc::send<id>(image, objc::sel<"representations">()); }),
        "NSMallocException");
    qvx_fault_disarm_all();
  }
  // This asks for the same list again with no fault armed; finding `rep` there shows that the
  // failed calls left the image as it was.
  EXPECT_EQ(appkit_test::RepresentationsOf(image), std::vector<id>{rep});
  objc_release(rep);
  objc_release(image);
}

TEST_F(ImageTest, AddingSomethingElseRaises) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  id not_a_rep = objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">());
  EXPECT_THROW(objc::send<void>(image, objc::sel<"addRepresentation:">(), not_a_rep),
               objc::Exception);
  // The class is checked before the list changes: a refused object must not stay behind in it.
  EXPECT_TRUE(appkit_test::RepresentationsOf(image).empty());
  objc_release(image);
}

TEST_F(ImageTest, SizeComesFromTheFirstRepresentationUnlessSet) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  // 40 pixels at 144 dpi are 40 × 72 / 144 = 20 points. The 8 × 8 representation added next would
  // give 8 if the last one decided the size.
  id first = DecodedRep(40, 20, 144);
  objc::send<void>(image, objc::sel<"addRepresentation:">(), first);
  objc::send<void>(image, objc::sel<"addRepresentation:">(), DecodedRep(8, 8));
  // pHYs holds whole numbers, and 144 dpi is 5669.29 dots per metre. Stored as 5669 it reads back
  // as 143.993 dpi and a width of 20.001, hence the tolerance.
  EXPECT_NEAR(SizeOf(image).width, 20, 0.01);  // pHYs counts dots per metre
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), SizeOf(first)));
  objc::send<void>(image, objc::sel<"setSize:">(), NSMakeSize(5, 6));
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSMakeSize(5, 6)));
  objc::send<void>(image, objc::sel<"setSize:">(), NSZeroSize);
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), SizeOf(first))) << "zero means unset";
  objc_release(image);
}

TEST_F(ImageTest, ValidWithPixelsOrAPositiveSize) {
  // A bitmap makes the image valid whatever its size. Without one, both sides must be greater than
  // zero, which NaN fails because every ordered comparison with it is false. A representation
  // without pixels counts for nothing.
  struct Case {
    const char *what;
    NSSize size;
    bool bare_rep, bitmap_rep;
    BOOL valid;
  } cases[] = {
      {"nothing", NSZeroSize, false, false, NO},
      {"a size", NSMakeSize(10, 10), false, false, YES},
      {"a zero width", NSMakeSize(0, 5), false, false, NO},
      {"a negative size", NSMakeSize(-3, 5), false, false, NO},
      {"a NaN size", NSMakeSize(std::numeric_limits<float>::quiet_NaN(), 5), false, false, NO},
      {"a representation without pixels", NSZeroSize, true, false, NO},
      {"a bitmap", NSZeroSize, false, true, YES},
      {"a bitmap and a zero width", NSMakeSize(0, 5), true, true, YES},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), c.size);
    // Added ahead of the bitmap, so in the last case the first representation has no pixels and
    // the validity check has to look past it.
    if (c.bare_rep) {
      id rep = NewBareRep();
      objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
      objc_release(rep);
    }
    if (c.bitmap_rep) objc::send<void>(image, objc::sel<"addRepresentation:">(), DecodedRep(2, 2));
    EXPECT_EQ(objc::send<BOOL>(image, objc::sel<"isValid">()), c.valid);
    objc_release(image);
  }
}

}  // namespace
