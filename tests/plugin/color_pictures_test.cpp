// Colour and the host's pictures and contexts: pictures and device-RGB contexts are sRGB, so a
// tagged image is converted as it is drawn into them, and an image made from a picture carries
// no profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppKit/NSBitmapImageRep.h"
#include "CoreGraphics/CoreGraphics.h"
#include "host/pictures.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "test_profiles.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureRows;

// Draws an image tagged with a red and green swapped profile into a host picture and into a bitmap
// context, and compares one pixel of each with the colour computed separately by ConvertedToSrgb.
// SwappedImage and Expected start from the same kColour, so the two sides stay in step. The last
// test goes the other way, from a picture to an image, and looks for a profile on the first
// representation.
constexpr std::uint8_t kColour[3] = {200, 40, 30};

class ColorPictures : public PluginTest {
 protected:
  // An NSImageQVX loaded from a flat PNG tagged with the red and green swapped profile.
  host::Object SwappedImage() {
    const std::string png = TaggedPng(TestProfile::SwappedRedGreen, 4, 4, kColour);
    host::Object image = host().make("NSImageQVX");
    // EXPECT and not ASSERT, because a helper that returns a value cannot use the fatal form; the
    // test goes on with the image after a failure.
    EXPECT_TRUE(host().call<bool>(image, "initWithData(data as string) as boolean",
                                  host::String::bytes(png.data(), png.size())));
    return image;
  }
  // The sRGB colour lcms2 makes of kColour in that profile.
  std::vector<std::uint8_t> Expected() {
    return ConvertedToSrgb(TestProfile::SwappedRedGreen, {kColour[0], kColour[1], kColour[2]}, 3);
  }
  // Allows one step of rounding: 199 matches 200, 198 does not. Taking ints lets the difference go
  // below zero before abs.
  static bool Near(int a, int b) { return std::abs(a - b) <= 1; }
};

TEST_F(ColorPictures, ATaggedImageIsConvertedIntoPicturesAndContexts) {
  host::Object image = SwappedImage();
  const std::vector<std::uint8_t> srgb = Expected();
  Picture picture = Picture::adopt(host().call<REALpicture>(image, "CopyPicture as picture"));
  ASSERT_TRUE(picture);
  // The pixel is one word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  const std::uint32_t p = host::picture_rows(picture.get())->at(1, 1);
  EXPECT_TRUE(Near((p >> 16) & 0xff, srgb[0]) && Near((p >> 8) & 0xff, srgb[1]) &&
              Near(p & 0xff, srgb[2]))
      << std::hex << p;

  std::vector<std::uint8_t> pixels(4 * 4 * 4);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // A row is 4 pixels of 4 bytes, hence 16, and four rows fill the 64 bytes of the vector.
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, 8, 16, space, 2);
  // The drawing row takes the context as an integer, so its address must fit in 32 bits.
  const auto handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(context));
  EXPECT_TRUE(host().call<bool>(
      image,
      "DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, h as "
      "double, SourceX as double, SourceY as double, SourceW as double, SourceH as double, "
      "operation as integer, fraction as double) as boolean",
      handle, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 4.0, 4.0, int32_t{1}, 1.0));
  // Pixel (1, 1) starts at byte (1 * 4 + 1) * 4 = 20, with alpha first, then red, green and blue.
  const std::uint8_t *argb = &pixels[(1 * 4 + 1) * 4];
  EXPECT_EQ(argb[0], 255);
  EXPECT_TRUE(Near(argb[1], srgb[0]) && Near(argb[2], srgb[1]) && Near(argb[3], srgb[2]))
      << int(argb[1]) << " " << int(argb[2]) << " " << int(argb[3]);
  // The checks since the context was made are not fatal, so both releases are reached when a
  // colour is wrong.
  CGContextRelease(context);
  CGColorSpaceRelease(space);
}

TEST_F(ColorPictures, AnImageMadeFromAPictureIsUntagged) {
  Picture picture = host::make_picture(PictureRows::filled(3, 2, 0xFF336699u));
  host::Object image = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(image,
                                "initWithPicture(img as picture, mask as picture=nil) as boolean",
                                picture.get(), static_cast<REALpicture>(nullptr)));
  id reps = objc::send<id>(Held(image), objc::sel<"representations">());
  // Fatal, because objectAtIndex: raises on an empty array.
  ASSERT_GT(objc::send<unsigned>(reps, objc::sel<"count">()), 0u);
  id rep = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
  EXPECT_EQ(objc::send<id>(rep, objc::sel<"valueForProperty:">(), NSImageColorSyncProfileData),
            nullptr);
}

}  // namespace
}  // namespace qvxtest
