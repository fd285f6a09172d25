// The ImageAdditionsQVX category: encoded data and the opaque bitmap, scaling and fading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AppKit/AppKit.h"
#include "Foundation/Foundation.h"
#include "imaging/codecs.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// An image of one bitmap representation: every pixel the same straight RGBA colour.
id SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
  rep = objc::send<id>(
      rep,
      objc::sel<"initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:">(),
      static_cast<unsigned char **>(nullptr), width, height, 8, 4, BOOL{YES}, BOOL{NO},
      static_cast<id>(NSCalibratedRGBColorSpace), 0, 0);
  unsigned char *data = objc::send<unsigned char *>(rep, objc::sel<"bitmapData">());
  int row_bytes = objc::send<int>(rep, objc::sel<"bytesPerRow">());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char *p = data + y * row_bytes + 4 * x;
      // Cocoa's default bitmaps are premultiplied.
      p[0] = uint8_t(r * a / 255);
      p[1] = uint8_t(g * a / 255);
      p[2] = uint8_t(b * a / 255);
      p[3] = a;
    }
  }
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  image = objc::send<id>(image, objc::sel<"initWithSize:">(),
                         NSMakeSize(float(width), float(height)));
  objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
  objc_release(rep);
  return objc::send<id>(image, objc::sel<"autorelease">());
}

imaging::Decoded Decode(id data) {
  imaging::Decoded decoded;
  EXPECT_NE(data, nullptr);
  if (data == nullptr) return decoded;
  const auto *bytes = static_cast<const uint8_t *>(objc::send<const void *>(data, objc::sel<"bytes">()));
  unsigned length = objc::send<unsigned>(data, objc::sel<"length">());
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes, length, {}, decoded, &error)) << error.message;
  return decoded;
}

NSSize SizeOf(id image) { return objc::send<NSSize>(image, objc::sel<"size">()); }

id Scale(id image, float w, float h, float fraction, BOOL flip, BOOL proportionally) {
  return objc::send<id>(image,
                        objc::sel<"imageByScalingToSizeQVX:fraction:flipImage:proportionally:">(),
                        NSMakeSize(w, h), fraction, flip, proportionally);
}

using Additions = PluginTest;

TEST_F(Additions, TransparentImagesEncodeOverWhiteOnlyForBMPAndJPEG) {
  id image = SolidImage(4, 4, 0, 0, 0, 0);
  struct Case {
    const char *selector;
    bool alpha_kept;
  };
  for (const Case &c : {Case{"PNGRepresentationQVX", true}, Case{"GIFRepresentationQVX", true},
                        Case{"BMPRepresentationQVX", false}, Case{"JPEGRepresentationQVX", false}}) {
    SCOPED_TRACE(c.selector);
    imaging::Decoded decoded = Decode(objc::send<id>(image, sel_registerName(c.selector)));
    ASSERT_FALSE(decoded.pages.empty());
    const imaging::Bitmap &page = decoded.pages[0];
    EXPECT_EQ(page.width, 4);
    if (c.alpha_kept) {
      ASSERT_TRUE(page.has_alpha);
      EXPECT_EQ(page.row(0)[page.samples_per_pixel - 1], 0);
    } else {
      EXPECT_GE(page.row(1)[4], 250) << "drawn over white";
    }
  }
}

TEST_F(Additions, JPEGWithoutAFactorIsFactorOne) {
  id image = SolidImage(8, 8, 200, 30, 90, 255);
  id plain = objc::send<id>(image, objc::sel<"JPEGRepresentationQVX">());
  id one = objc::send<id>(image, objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(), 1.0f);
  EXPECT_TRUE(objc::send<BOOL>(plain, objc::sel<"isEqual:">(), one));
}

TEST_F(Additions, EmptyImagesGiveNoData) {
  id empty = objc::send<id>(objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()),
                            objc::sel<"init">());
  EXPECT_EQ(objc::send<id>(empty, objc::sel<"GIFRepresentationQVX">()), nullptr);
  EXPECT_EQ(objc::send<id>(empty, objc::sel<"PNGRepresentationQVX">()), nullptr);
  objc_release(empty);
}

TEST_F(Additions, TheOpaqueBitmapIsAlwaysANewRendering) {
  id image = SolidImage(3, 2, 10, 20, 30, 255);
  id first = objc::send<id>(image, objc::sel<"opaqueBitmapImageRepQVX">());
  id second = objc::send<id>(image, objc::sel<"opaqueBitmapImageRepQVX">());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(objc::send<BOOL>(first, objc::sel<"isKindOfClass:">(), objc::cls<"NSBitmapImageRep">()));
  EXPECT_EQ(objc::send<int>(first, objc::sel<"pixelsWide">()), 3);
}

TEST_F(Additions, ScalingShortcutCopiesWithoutDrawing) {
  id image = SolidImage(20, 10, 1, 2, 3, 255);
  for (BOOL proportionally : {BOOL{YES}, BOOL{NO}}) {
    id copy = Scale(image, 20, 10, 1.0f, NO, proportionally);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, image);
    EXPECT_EQ(SizeOf(copy).width, 20.0f);
  }
  id faded_copy = objc::send<id>(image, objc::sel<"imageByFadingToFraction:">(), 1.0f);
  EXPECT_NE(faded_copy, image);
  id flipped = Scale(image, 20, 10, 1.0f, YES, NO);
  EXPECT_TRUE(objc::send<BOOL>(flipped, objc::sel<"isFlipped">()));
}

TEST_F(Additions, ProportionalFittingInSinglePrecision) {
  struct Case {
    float sw, sh, rw, rh;
    BOOL proportionally;
    float ow, oh;
  };
  const Case cases[] = {
      {200, 100, 100, 10, YES, 100, 50}, {100, 200, 10, 100, YES, 50, 100},
      {100, 100, 60, 30, YES, 60, 30},   {300, 200, 100, 100, YES, 100, 66.6666718f},
      {200, 100, 100, 10, NO, 100, 10},
  };
  for (const Case &c : cases) {
    id image = SolidImage(int(c.sw), int(c.sh), 9, 9, 9, 255);
    id scaled = Scale(image, c.rw, c.rh, 0.5f, NO, c.proportionally);
    ASSERT_NE(scaled, nullptr);
    NSSize size = SizeOf(scaled);
    EXPECT_EQ(size.width, c.ow) << c.sw << "x" << c.sh;
    EXPECT_EQ(size.height, c.oh) << c.sw << "x" << c.sh;
  }
  EXPECT_NE(66.6666718f, 200.0f * 100.0f / 300.0f) << "fitting in one step would differ";
}

TEST_F(Additions, FadingDrawsWithTheFractionAtTheSourceSize) {
  id image = SolidImage(64, 32, 255, 255, 255, 255);
  id faded = objc::send<id>(image, objc::sel<"imageByFadingToFraction:">(), 0.5f);
  ASSERT_NE(faded, nullptr);
  EXPECT_EQ(SizeOf(faded).width, 64.0f);
  imaging::Decoded decoded = Decode(objc::send<id>(faded, objc::sel<"PNGRepresentationQVX">()));
  ASSERT_FALSE(decoded.pages.empty());
  const imaging::Bitmap &page = decoded.pages[0];
  ASSERT_TRUE(page.has_alpha);
  EXPECT_NEAR(page.row(5)[4 * 5 + 3], 128, 1);
}

TEST_F(Additions, TheGIFEncoderRaisingGivesNilOnlyForNSExceptions) {
  id image = SolidImage(2, 2, 1, 2, 3, 255);
  Class bitmap = objc::cls<"NSBitmapImageRep">();
  SEL encode = objc::sel<"representationUsingType:properties:">();
  Method method = class_getInstanceMethod(bitmap, encode);
  IMP original = method_getImplementation(method);
  static id thrown;
  auto raising = [](id, SEL, unsigned, id) -> id { objc_exception_throw(thrown); };
  using Raise = id (*)(id, SEL, unsigned, id);
  class_replaceMethod(bitmap, encode, reinterpret_cast<IMP>(static_cast<Raise>(raising)),
                      method_getTypeEncoding(method));

  thrown = objc::send<id>(objc::cls<"NSException">(), objc::sel<"exceptionWithName:reason:userInfo:">(),
                          static_cast<id>(NSGenericException), static_cast<id>(nullptr),
                          static_cast<id>(nullptr));
  EXPECT_EQ(objc::send<id>(image, objc::sel<"GIFRepresentationQVX">()), nullptr);

  thrown = objc::send<id>(objc::send<id>(objc::cls<"NSObject">(), objc::sel<"new">()),
                          objc::sel<"autorelease">());
  bool passed = false;
  try {
    objc::send<id>(image, objc::sel<"GIFRepresentationQVX">());
  } catch (const objc::Exception &e) {
    passed = e.object() == thrown;
  }
  class_replaceMethod(bitmap, encode, original, method_getTypeEncoding(method));
  EXPECT_TRUE(passed);
}

}  // namespace
}  // namespace qvxtest
