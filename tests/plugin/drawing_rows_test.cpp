// Drawing into Core Graphics contexts, and images back to host pictures.
#include <gtest/gtest.h>

#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "CoreGraphics/ContextSurface.hpp"
#include "QuickDraw/WorldPixels.hpp"
#include "host/pictures.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureRows;

constexpr const char *kAtRect =
    "DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, h as "
    "double, SourceX as double, SourceY as double, SourceW as double, SourceH as double, "
    "operation as integer, fraction as double) as boolean";
constexpr const char *kAtPoint =
    "DrawIntoCGContextAtPoint(cgcontext as integer, x as double, y as double, sx as double, sy "
    "as double, SourceW as double, SourceH as double, operation as integer, fraction as double) "
    "as boolean";
constexpr const char *kFromPicture =
    "initWithPicture(img as picture, mask as picture=nil) as boolean";

struct Context {
  std::vector<uint8_t> pixels;
  CGColorSpaceRef space;
  CGContextRef context;
  Context(int w, int h) : pixels(size_t(w) * 4 * h) {
    space = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), w, h, 8, w * 4, space, 2);
  }
  ~Context() {
    CGContextRelease(context);
    CGColorSpaceRelease(space);
  }
  int32_t handle() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(context)); }
  const uint8_t *at(int x, int y, int w) const { return &pixels[(size_t(y) * w + x) * 4]; }
};

class DrawingRows : public PluginTest {
 protected:
  // An opaque red picture with a mask that hides its right half.
  host::Object HalfMaskedRed(int w, int h) {
    Picture picture = host::make_picture(PictureRows::filled(w, h, 0xFFFF0000u));
    PictureRows mask_rows = PictureRows::filled(w, h, 0xFF000000u);
    for (int y = 0; y < h; ++y) {
      for (int x = w / 2; x < w; ++x) mask_rows.at(x, y) = 0xFFFFFFFFu;
    }
    Picture mask = host::make_picture(mask_rows);
    host::Object object = host().make("NSImageQVX");
    EXPECT_TRUE(host().call<bool>(object, kFromPicture, picture.get(), mask.get()));
    return object;
  }
  id CurrentContext() {
    return objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
  }
};

TEST_F(DrawingRows, AtRectDrawsIntoTheContextAndRestoresTheCurrentOne) {
  host::Object image = HalfMaskedRed(4, 4);
  Context target(4, 4);
  id before = CurrentContext();
  EXPECT_TRUE(host().call<bool>(image, kAtRect, target.handle(), 0.0, 0.0, 4.0, 4.0, 0.0, 0.0,
                                4.0, 4.0, int32_t{1}, 1.0));
  EXPECT_EQ(CurrentContext(), before);
  const uint8_t *left = target.at(0, 0, 4);
  EXPECT_EQ(left[0], 255);  // alpha
  EXPECT_EQ(left[1], 255);  // red
  EXPECT_EQ(target.at(3, 0, 4)[0], 0) << "the masked half is transparent";
}

TEST_F(DrawingRows, AtPointTakesItsSourceOriginFromSxAndSy) {
  host::Object image = HalfMaskedRed(4, 4);
  Context target(4, 4);
  // Source (2, 0, 2, 4): the transparent half, drawn at the origin with copy.
  EXPECT_TRUE(host().call<bool>(image, kAtPoint, target.handle(), 0.0, 0.0, 2.0, 0.0, 2.0, 4.0,
                                int32_t{1}, 1.0));
  EXPECT_EQ(target.at(0, 0, 4)[0], 0);
}

TEST_F(DrawingRows, EmptyObjectsAndBogusContextsDrawNothing) {
  host::Object empty = host().make("NSImageQVX");
  Context target(2, 2);
  EXPECT_FALSE(host().call<bool>(empty, kAtRect, target.handle(), 0.0, 0.0, 2.0, 2.0, 0.0, 0.0,
                                 2.0, 2.0, int32_t{2}, 1.0));
  host::Object image = HalfMaskedRed(2, 2);
  id before = CurrentContext();
  for (int32_t bogus : {0, 0x1234, target.handle() + 4}) {
    EXPECT_FALSE(host().call<bool>(image, kAtRect, bogus, 0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 2.0,
                                   2.0, int32_t{2}, 1.0));
    EXPECT_FALSE(host().call<bool>(image, kAtPoint, bogus, 0.0, 0.0, 0.0, 0.0, 2.0, 2.0,
                                   int32_t{2}, 1.0));
  }
  EXPECT_EQ(CurrentContext(), before);
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(DrawingRows, CopiesBackToPicturesUprightWithAlphaAsMask) {
  host::Object image = HalfMaskedRed(4, 2);
  Picture picture = Picture::adopt(host().call<REALpicture>(image, "CopyPicture as picture"));
  Picture mask = Picture::adopt(host().call<REALpicture>(image, "CopyMask as picture"));
  Picture both = Picture::adopt(host().call<REALpicture>(image, "CopyPictureWithMask as picture"));
  ASSERT_TRUE(picture);
  ASSERT_TRUE(mask);
  ASSERT_TRUE(both);
  PictureRows colours = *host::picture_rows(picture.get());
  EXPECT_EQ(colours.width, 4);
  EXPECT_EQ(colours.at(0, 0) & 0x00FFFFFFu, 0x00FF0000u);
  EXPECT_EQ(colours.at(3, 1) & 0x00FFFFFFu, 0u) << "transparent reads as black";
  PictureRows grey = *host::picture_rows(mask.get());
  EXPECT_EQ(grey.at(0, 1) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(grey.at(3, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
  ASSERT_TRUE(host::mask_rows(both.get()).has_value());
  EXPECT_EQ(host::mask_rows(both.get())->at(3, 0) & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(DrawingRows, FractionalSizesAreCutAndEmptyImagesGiveNoPicture) {
  host::Object image = host().make_with("NSImageQVX", "Constructor(width as double, height as double)",
                                        10.5, 20.7);
  Picture picture = Picture::adopt(host().call<REALpicture>(image, "CopyPicture as picture"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(host::picture_rows(picture.get())->width, 10);
  EXPECT_EQ(host::picture_rows(picture.get())->height, 20);
  host::Object zero = host().make_with("NSImageQVX", "Constructor");
  for (const char *row : {"CopyPicture as picture", "CopyMask as picture",
                          "CopyPictureWithMask as picture"}) {
    EXPECT_EQ(host().call<REALpicture>(zero, row), nullptr) << row;
  }
  host::refuse_picture_masks(true);
  Picture unmasked = Picture::adopt(host().call<REALpicture>(image, "CopyPictureWithMask as picture"));
  host::refuse_picture_masks(false);
  EXPECT_TRUE(unmasked) << "the picture comes back even when the host gives it no mask";
}

}  // namespace
}  // namespace qvxtest
