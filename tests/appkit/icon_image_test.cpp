// -[NSImage initWithIconRef:]: icons of image files show the image, other files and file types
// the generic document, folders the folder; IconRefs that Icon Services does not hold give nil.
#include <gtest/gtest.h>

#include "AppKit/RepresentationPixels.hpp"
#include "CoreServices/FilePaths.hpp"
#include "CoreServices/IconSources.hpp"
#include "appkit_test_support.hpp"
#include "fault/fault.h"

namespace {

using IconImageTest = LeakCheckedTest;

// Goes from path to FSSpec to IconRef. The caller owns the reference and gives it back with
// ReleaseIconRef. Failures are recorded without stopping the test, since a function that returns a
// value cannot use ASSERT.
IconRef IconOfPath(const std::string &path) {
  FSSpec spec{};
  IconRef icon = nullptr;
  EXPECT_EQ(cs::fsspec_from_path(path, &spec), noErr) << path;
  EXPECT_EQ(GetIconRefFromFile(&spec, &icon, nullptr), noErr) << path;
  return icon;
}

// Returns what the initializer returns: an image the caller must release, or nil if the icon is
// refused.
id NewIconImage(IconRef icon) {
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  return objc::send<id>(image, objc::sel<"initWithIconRef:">(), static_cast<void *>(icon));
}

// The top-left pixel of the 32-pixel representation, for telling drawings apart.
std::vector<std::uint8_t> Pixel(id image, int x, int y) {
  imaging::Bitmap pixels;
  // Reads the first representation at four bytes per pixel, so x and y must lie inside it. With no
  // representation at all, at(0) throws instead of reading past the end.
  EXPECT_TRUE(appkit::RepresentationPixels(appkit_test::RepresentationsOf(image).at(0), pixels));
  const std::uint8_t *p = pixels.row(y) + 4 * x;
  return {p, p + 4};
}

TEST_F(IconImageTest, AnImageFileShowsItsImage) {
  IconRef icon = IconOfPath(appkit_test::CorpusDir() + "/tiff/multipage.tiff");
  id image = NewIconImage(icon);
  ASSERT_NE(image, nullptr);
  // One representation for each of the file's three pages, in file order, the first being 10
  // pixels wide.
  EXPECT_EQ(appkit_test::RepresentationsOf(image).size(), 3u);
  EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(image)[0]), 10);
  objc_release(image);
  EXPECT_EQ(ReleaseIconRef(icon), noErr);
}

TEST_F(IconImageTest, OtherItemsShowTheGenericDocumentOrFolder) {
  IconRef text = IconOfPath(appkit_test::CorpusDir() + "/MANIFEST.tsv");
  IconRef folder = IconOfPath(appkit_test::CorpusDir());
  IconRef type = nullptr;
  // Asks by file name extension alone, with no file involved. Even for png there is then no
  // picture to show, so the generic document is expected.
  ASSERT_EQ(GetIconRefFromTypeInfo(0, 0, CFSTR("png"), nullptr, 0, &type), noErr);
  id document = NewIconImage(text);
  id folder_image = NewIconImage(folder);
  id type_image = NewIconImage(type);
  for (id image : {document, folder_image, type_image}) {
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(image), NSMakeSize(32, 32)));
    EXPECT_EQ(appkit_test::RepresentationsOf(image).size(), 2u);
    EXPECT_EQ(objc::send<BOOL>(image, objc::sel<"isValid">()), YES);
  }
  // The centre of the 32-pixel drawing is compared: both documents must agree there, and the
  // folder must differ, which shows that the two kinds are drawn differently.
  EXPECT_EQ(Pixel(document, 16, 16), Pixel(type_image, 16, 16));
  EXPECT_NE(Pixel(document, 16, 16), Pixel(folder_image, 16, 16));
  for (id image : {document, folder_image, type_image}) objc_release(image);
  // Each release must succeed, so making and releasing the images has not used up the references
  // this test holds.
  for (IconRef icon : {text, folder, type}) EXPECT_EQ(ReleaseIconRef(icon), noErr);
}

TEST_F(IconImageTest, IconRefsNotHeldGiveNilWithoutBeingFollowed) {
  const std::size_t icons = cs::live_icon_refs();
  // This IconRef was valid once, so it tests a stale reference, next to null and two values that
  // never were icons.
  IconRef released = IconOfPath(appkit_test::CorpusDir() + "/png/basn0g08.png");
  ASSERT_EQ(ReleaseIconRef(released), noErr);
  const std::size_t images = appkit_test::LiveImages();
  for (IconRef bogus :
       {released, static_cast<IconRef>(nullptr), reinterpret_cast<IconRef>(std::uintptr_t(0x1234)),
        reinterpret_cast<IconRef>(std::uintptr_t(0xfffffff0))}) {
    EXPECT_EQ(NewIconImage(bogus), nullptr);
  }
  // The object from alloc is out of the test's reach once init returns nil, so the initializer has
  // to release it itself. An unchanged count shows that it did.
  EXPECT_EQ(appkit_test::LiveImages(), images);
  EXPECT_EQ(cs::live_icon_refs(), icons);
}

TEST_F(IconImageTest, DrawingFailuresGiveNil) {
  IconRef folder = IconOfPath(appkit_test::CorpusDir());
  const std::size_t images = appkit_test::LiveImages();
  // The icon is obtained before the fault is armed, so the failure falls on making the image and
  // not on looking up the icon.
  qvx_fault_arm("imaging.surface", 1, 0);
  EXPECT_EQ(NewIconImage(folder), nullptr);
  qvx_fault_disarm_all();
  EXPECT_EQ(appkit_test::LiveImages(), images);
  // The failed initializer must leave the caller's icon reference intact, so this release still
  // succeeds.
  EXPECT_EQ(ReleaseIconRef(folder), noErr);
}

}  // namespace
