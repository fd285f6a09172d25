// Image names: taken by one live image at a time, given up when the image goes, and the system
// images that +imageNamed: draws for the names it knows.
#include <gtest/gtest.h>

#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "fault/fault.h"

namespace {

using ImageNamesTest = LeakCheckedTest;

// The caller owns the image and has to release it, which several tests use to end its life at a
// chosen moment.
id NewImage() {
  return objc::send<id>(objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()),
                        objc::sel<"initWithSize:">(), NSMakeSize(4, 4));
}
id StringOf(const char *text) {
  return objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(), text);
}
BOOL SetName(id image, id name) { return objc::send<BOOL>(image, objc::sel<"setName:">(), name); }
// Gives an image that the caller does not own, so the tests do not release what comes from here.
id Named(id name) {
  return objc::send<id>(objc::cls<"NSImage">(), objc::sel<"imageNamed:">(), name);
}

TEST_F(ImageNamesTest, ANameBelongsToOneLiveImage) {
  id first = NewImage();
  id second = NewImage();
  id name = StringOf("qvx test picture");
  EXPECT_EQ(SetName(first, name), YES);
  EXPECT_EQ(SetName(first, name), YES) << "naming again is harmless";
  // A second string object with the same characters, so names are matched by their text and not by
  // address.
  EXPECT_EQ(SetName(second, StringOf("qvx test picture")), NO) << "equal text, taken";
  // The refused call leaves the image without a name.
  EXPECT_EQ(objc::send<id>(second, objc::sel<"name">()), nullptr);
  EXPECT_EQ(Named(name), first);
  // Drops the only reference. Holding a name must not keep an image alive, or the lookup below
  // would still find it.
  objc_release(first);
  EXPECT_EQ(Named(name), nullptr) << "a destroyed image gives its name up";
  EXPECT_EQ(SetName(second, name), YES);
  EXPECT_EQ(Named(name), second);
  objc_release(second);
}

TEST_F(ImageNamesTest, RenamingOrClearingFreesTheOldName) {
  id image = NewImage();
  id other = NewImage();
  ASSERT_EQ(SetName(image, StringOf("qvx old")), YES);
  ASSERT_EQ(SetName(image, StringOf("qvx new")), YES);
  EXPECT_EQ(appkit_test::TextOf(objc::send<id>(image, objc::sel<"name">())), "qvx new");
  EXPECT_EQ(Named(StringOf("qvx old")), nullptr);
  // Taking the old name for another image shows that it is really free, not merely hidden from the
  // lookup, while its first owner still lives.
  EXPECT_EQ(SetName(other, StringOf("qvx old")), YES);
  // Nil clears the name and counts as success, unlike an object that is not a string.
  EXPECT_EQ(SetName(image, nullptr), YES);
  EXPECT_EQ(Named(StringOf("qvx new")), nullptr);
  EXPECT_EQ(SetName(image, objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">())), NO)
      << "only strings are names";
  objc_release(image);
  objc_release(other);
}

TEST_F(ImageNamesTest, UnknownNamesGiveNil) {
  const std::size_t images = appkit_test::LiveImages();
  EXPECT_EQ(Named(StringOf("qvx no such image")), nullptr);
  EXPECT_EQ(Named(nullptr), nullptr);
  // A failed lookup must not leave an empty image behind.
  EXPECT_EQ(appkit_test::LiveImages(), images) << "nothing made";
}

TEST_F(ImageNamesTest, SystemImagesAreDrawnAtTwoResolutionsAndNamedWhileTheyLive) {
  for (NSString *name :
       {NSImageNameCaution, NSImageNameApplicationIcon, NSImageNameComputer, NSImageNameFolder}) {
    SCOPED_TRACE(appkit_test::TextOf(name));
    const std::size_t images = appkit_test::LiveImages();
    // Bounds the life of the image, which nobody here retains: popping the pool has to free it
    // before the last count of the round.
    void *pool = objc_autoreleasePoolPush();
    id image = Named(name);
    ASSERT_NE(image, nullptr);
    // Asks with a fresh string of equal text and must get the same object back, not a second
    // drawing.
    EXPECT_EQ(Named(StringOf(appkit_test::TextOf(name).c_str())), image) << "one while it lives";
    EXPECT_EQ(objc::send<id>(image, objc::sel<"name">()), name);
    EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(image), NSMakeSize(32, 32)));
    EXPECT_EQ(objc::send<BOOL>(image, objc::sel<"isValid">()), YES);
    std::vector<id> reps = appkit_test::RepresentationsOf(image);
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_EQ(appkit_test::PixelsWide(reps[0]), 32);
    EXPECT_EQ(appkit_test::PixelsWide(reps[1]), 128);
    // Both representations measure 32 points, so the larger one has 128 / 32 = 4 pixels to a point
    // in each direction.
    EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(reps[1]), NSMakeSize(32, 32)));
    imaging::Bitmap pixels;
    ASSERT_TRUE(appkit::RepresentationPixels(reps[1], pixels));
    // The pixel at (64, 64), the middle of the 128-pixel version. Pixels take 4 bytes, and the
    // fourth is alpha.
    const std::uint8_t *centre = pixels.row(64) + 64 * 4;
    EXPECT_EQ(centre[3], 255) << "drawn, opaque in the middle";
    objc_autoreleasePoolPop(pool);
    // Back to the count from before the lookup, so no table of system images holds on to them.
    EXPECT_EQ(appkit_test::LiveImages(), images) << "not kept once nobody holds it";
  }
}

TEST_F(ImageNamesTest, TheCautionSignIsYellowWithABlackMark) {
  id image = Named(NSImageNameCaution);
  imaging::Bitmap pixels;
  // Index 1 is the 128-pixel version, which the coordinates below are meant for.
  ASSERT_TRUE(appkit::RepresentationPixels(appkit_test::RepresentationsOf(image).at(1), pixels));
  // The pixel in column 40 of row 100. The bounds are loose, so they ask for a yellow and not for
  // one exact shade.
  const std::uint8_t *yellow = pixels.row(100) + 40 * 4;  // inside the triangle, off the mark
  EXPECT_GT(yellow[0], 200);
  EXPECT_GT(yellow[1], 150);
  EXPECT_LT(yellow[2], 80);
  // The pixel at (64, 60), on the mark. The three colours together stay under 30, which only a
  // near black can do.
  const std::uint8_t *mark = pixels.row(60) + 64 * 4;
  EXPECT_LT(mark[0] + mark[1] + mark[2], 30);
  EXPECT_EQ(pixels.row(2)[2 * 4 + 3], 0) << "transparent outside the sign";
}

TEST_F(ImageNamesTest, ALiveImageOfASystemNameIsFoundFirst) {
  id mine = NewImage();
  ASSERT_EQ(SetName(mine, NSImageNameComputer), YES);
  // The lookup looks at live named images before it draws a system one, so an application can put
  // its own image under a system name.
  EXPECT_EQ(Named(NSImageNameComputer), mine);
  objc_release(mine);
}

TEST_F(ImageNamesTest, DrawingFailuresGiveNil) {
  // A missing surface, missing pixel memory or a missing image object must give nil, not an image
  // with only part of its representations.
  for (const char *site : {"imaging.surface", "imaging.alloc", "appkit.image.alloc"}) {
    SCOPED_TRACE(site);
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(Named(NSImageNameCaution), nullptr);
    qvx_fault_disarm_all();
  }
}

}  // namespace
