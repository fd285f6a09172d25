// The ImageAdditionsQVX category: encoded data and the opaque bitmap, scaling and fading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppKit/AppKit.h"
#include "AppKit/ImageDrawing.h"
#include "Foundation/Foundation.h"
#include "corpus_files.hpp"
#include "imaging/codecs.hpp"
#include "lanczos_reference.hpp"
#include "objc/debug.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "replaced_method.hpp"

namespace qvxtest {
namespace {

// An image of one bitmap representation: every pixel the same straight RGBA colour.
id SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Null planes and zero for the last two arguments let the representation allocate its own
  // storage and choose its row length. The image returned is autoreleased, so callers do not
  // release it.
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
  rep = objc::send<id>(
      rep,
      objc::sel<"initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:">(),
      static_cast<unsigned char **>(nullptr), width, height, 8, 4, BOOL{YES}, BOOL{NO},
      static_cast<id>(NSCalibratedRGBColorSpace), 0, 0);
  unsigned char *data = objc::send<unsigned char *>(rep, objc::sel<"bitmapData">());
  // Rows may be padded, so the stride is asked for and not computed as 4 * width.
  int row_bytes = objc::send<int>(rep, objc::sel<"bytesPerRow">());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char *p = data + y * row_bytes + 4 * x;
      // Cocoa's default bitmaps are premultiplied.
      p[0] = uint8_t(r * a / 255);
      // The product is computed as int, at most 255 * 255, and the division truncates: 200 at
      // alpha 153 is stored as 120.
      p[1] = uint8_t(g * a / 255);
      p[2] = uint8_t(b * a / 255);
      p[3] = a;
    }
  }
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  image =
      objc::send<id>(image, objc::sel<"initWithSize:">(), NSMakeSize(float(width), float(height)));
  objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
  // The image retains the representation it was given, so the reference from alloc is given up
  // here.
  objc_release(rep);
  return objc::send<id>(image, objc::sel<"autorelease">());
}

struct Rgba {
  // Channels are ints so that sums and differences in the expectations cannot wrap as bytes would.
  int r, g, b, a;
};

// An image of one premultiplied bitmap representation whose straight pixel (x, y) is
// pixel(x, y), the image's top row first.
template <class Pixel>
id ImageOfPixels(int width, int height, Pixel &&pixel) {
  // The clear image only provides storage of the right size. Its single representation is then
  // overwritten in place.
  id image = SolidImage(width, height, 0, 0, 0, 0);
  id rep = objc::send<id>(objc::send<id>(image, objc::sel<"representations">()),
                          objc::sel<"objectAtIndex:">(), 0u);
  unsigned char *data = objc::send<unsigned char *>(rep, objc::sel<"bitmapData">());
  int row_bytes = objc::send<int>(rep, objc::sel<"bytesPerRow">());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba c = pixel(x, y);
      unsigned char *p = data + y * row_bytes + 4 * x;
      // Straight {255, 0, 0, 153} is stored as 153, 0, 0, 153. At alpha 0 all four bytes become 0,
      // so the colour given for a clear pixel is lost.
      p[0] = uint8_t(c.r * c.a / 255), p[1] = uint8_t(c.g * c.a / 255);
      p[2] = uint8_t(c.b * c.a / 255), p[3] = uint8_t(c.a);
    }
  }
  return image;
}

// Straight 8-bit samples of a decoded page; alpha 255 where the page has none.
Rgba PixelOf(const imaging::Bitmap &page, int x, int y) {
  // Three colour samples per pixel are read without a check, so the page must have at least that
  // many. Alpha, where present, is taken from the last sample.
  const uint8_t *p = page.row(y) + x * page.samples_per_pixel;
  return {p[0], p[1], p[2], page.has_alpha ? p[page.samples_per_pixel - 1] : 255};
}

imaging::Decoded Decode(id data) {
  imaging::Decoded decoded;
  // ASSERT macros cannot be used in a function that returns a value. A failure is recorded and the
  // result may have no pages, so callers assert that pages is not empty before they index it.
  EXPECT_NE(data, nullptr);
  if (data == nullptr) return decoded;
  const auto *bytes =
      static_cast<const uint8_t *>(objc::send<const void *>(data, objc::sel<"bytes">()));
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

// Left half clear, right half red at alpha 0.6: PNG and GIF keep the alpha (GIF as one clear
// index below half alpha), BMP and JPEG show the image drawn over white.
TEST_F(Additions, EachFormatKeepsTheAlphaOrDrawsOverWhite) {
  // The halves meet at x = 8, and the pixels compared below, at x = 2 and x = 13, lie well away
  // from that edge, where lossy formats would blend the two colours.
  id image = ImageOfPixels(16, 16, [](int x, int) {
    return x < 8 ? Rgba{9, 9, 9, 0} : Rgba{255, 0, 0, 153};
  });
  struct Case {
    const char *selector;
    float factor;  // for the factor method only
    bool alpha;
    Rgba clear, red;
    int tolerance;
  };
  // Over white, red at alpha 153/255 = 0.6 keeps 255 in the red channel, while green and blue
  // become 255 * 0.4 = 102. For GIF, 153 is above half alpha, so the pixel turns fully opaque with
  // its straight colour. The tolerance grows with the loss each format brings.
  const Case cases[] = {
      {"PNGRepresentationQVX", 0, true, {0, 0, 0, 0}, {255, 0, 0, 153}, 0},
      {"GIFRepresentationQVX", 0, true, {0, 0, 0, 0}, {255, 0, 0, 255}, 2},
      {"BMPRepresentationQVX", 0, false, {255, 255, 255, 255}, {255, 102, 102, 255}, 1},
      {"JPEGRepresentationQVX", 0, false, {255, 255, 255, 255}, {255, 102, 102, 255}, 8},
      {"JPEGRepresentationWithCompressionFactorQVX:",
       0.5f,
       false,
       {255, 255, 255, 255},
       {255, 102, 102, 255},
       16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selector);
    SEL selector = sel_registerName(c.selector);
    // Only the factor method has a factor above 0 in the table; the others take no argument.
    id data =
        c.factor > 0 ? objc::send<id>(image, selector, c.factor) : objc::send<id>(image, selector);
    imaging::Decoded decoded = Decode(data);
    ASSERT_FALSE(decoded.pages.empty());
    const imaging::Bitmap &page = decoded.pages[0];
    ASSERT_EQ(page.width, 16);
    if (c.alpha) {
      EXPECT_TRUE(page.has_alpha);  // over white, any alpha is opaque throughout
    }
    Rgba clear = PixelOf(page, 2, 8), red = PixelOf(page, 13, 8);
    EXPECT_EQ(clear.a, c.clear.a);
    if (c.clear.a != 0) {  // a clear pixel's colour is nothing to compare
      EXPECT_NEAR(clear.r, c.clear.r, c.tolerance);
      EXPECT_NEAR(clear.g, c.clear.g, c.tolerance);
      EXPECT_NEAR(clear.b, c.clear.b, c.tolerance);
    }
    EXPECT_NEAR(red.r, c.red.r, c.tolerance);
    EXPECT_NEAR(red.g, c.red.g, c.tolerance);
    EXPECT_NEAR(red.b, c.red.b, c.tolerance);
    EXPECT_EQ(red.a, c.red.a);
  }
}

TEST_F(Additions, JPEGWithoutAFactorIsFactorOne) {
  // The colour changes along both axes, so there is detail for the compression factor to act on. A
  // flat image could decode alike at both factors and defeat the last expectation.
  id image = ImageOfPixels(16, 16, [](int x, int y) { return Rgba{16 * x, 16 * y, 128, 255}; });
  auto pixels_at = [&](float factor) {
    return Decode(
        objc::send<id>(image, objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(), factor));
  };
  imaging::Decoded plain = Decode(objc::send<id>(image, objc::sel<"JPEGRepresentationQVX">()));
  imaging::Decoded one = pixels_at(1.0f), lower = pixels_at(0.5f);
  ASSERT_FALSE(plain.pages.empty() || one.pages.empty() || lower.pages.empty());
  const imaging::Bitmap &a = plain.pages[0], &b = one.pages[0], &c = lower.pages[0];
  // Equal sizes are required first, since memcmp reads a.byte_size() bytes from both buffers.
  ASSERT_EQ(a.byte_size(), b.byte_size());
  EXPECT_EQ(std::memcmp(a.pixels.get(), b.pixels.get(), a.byte_size()), 0);
  EXPECT_NE(std::memcmp(a.pixels.get(), c.pixels.get(), a.byte_size()), 0)
      << "another factor gives other pixels";
}

// What the last representationUsingType:properties: was given.
struct EncoderCall {
  // The properties pointer is not retained, so it is to be read right after the send, while the
  // dictionary still exists.
  int calls = 0;
  unsigned type = 0;
  id properties = nullptr;
};
// These are globals because a method implementation is a plain function and cannot carry state of
// its own.
EncoderCall encoder_call;
IMP original_encoder = nullptr;

// The call is recorded and then passed on, so the method under test still gets real data back.
id RecordEncoderCall(id self, SEL cmd, unsigned type, id properties) {
  ++encoder_call.calls;
  encoder_call.type = type;
  encoder_call.properties = properties;
  using Encode = id (*)(id, SEL, unsigned, id);
  // The pointer must be cast to the method's full signature before the call, or the arguments
  // would not be passed as the implementation expects them.
  return reinterpret_cast<Encode>(original_encoder)(self, cmd, type, properties);
}

class EncoderCalls : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    encoder_call = {};
    swap_.emplace(objc::cls<"NSBitmapImageRep">(),
                  objc::sel<"representationUsingType:properties:">(),
                  reinterpret_cast<IMP>(RecordEncoderCall));
    // No send may reach RecordEncoderCall before this line, because it calls through
    // original_encoder.
    original_encoder = swap_->original();
  }
  void TearDown() override {
    // The replacement ends before the base fixture is torn down, the reverse of the order in
    // SetUp.
    swap_.reset();
    PluginTest::TearDown();
  }
  // Optional, so that the replacement begins in SetUp and ends in TearDown and not with the
  // fixture object itself.
  std::optional<ReplacedMethod> swap_;
};

unsigned EntriesOf(id dictionary) {
  // A nil dictionary counts as empty, so an encoder call without properties may pass either.
  return dictionary == nullptr ? 0 : objc::send<unsigned>(dictionary, objc::sel<"count">());
}

id Property(id dictionary, NSString *key) {
  return objc::send<id>(dictionary, objc::sel<"objectForKey:">(), static_cast<id>(key));
}

TEST_F(EncoderCalls, EachMethodSendsItsFileTypeAndProperties) {
  id image = SolidImage(4, 4, 10, 200, 30, 255);
  struct Case {
    const char *selector;
    float factor;  // sent to the factor method; the factor the encoder sees for JPEG
    unsigned type;
    unsigned entries;
  };
  // JPEGRepresentationQVX is sent no factor, but the encoder must still see 1.0. The values 1.5
  // and -1 must arrive unchanged although they lie outside 0 to 1.
  const Case cases[] = {
      {"PNGRepresentationQVX", 0, 4, 0},
      {"BMPRepresentationQVX", 0, 1, 0},
      {"GIFRepresentationQVX", 0, 2, 1},
      {"JPEGRepresentationQVX", 1.0f, 3, 1},
      {"JPEGRepresentationWithCompressionFactorQVX:", 0.3f, 3, 1},
      {"JPEGRepresentationWithCompressionFactorQVX:", 1.5f, 3, 1},  // not clamped
      {"JPEGRepresentationWithCompressionFactorQVX:", -1.0f, 3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.factor);
    encoder_call = {};
    SEL selector = sel_registerName(c.selector);
    // The colon decides whether an argument is sent. The factor cannot decide it, since
    // JPEGRepresentationQVX has 1.0 in the table and the factor method has a negative one.
    id data = std::strchr(c.selector, ':') != nullptr ? objc::send<id>(image, selector, c.factor)
                                                      : objc::send<id>(image, selector);
    EXPECT_NE(data, nullptr);
    // Without exactly one call the recorded type and properties would say nothing about this send,
    // so the case stops here.
    ASSERT_EQ(encoder_call.calls, 1);
    EXPECT_EQ(encoder_call.type, c.type);
    ASSERT_EQ(EntriesOf(encoder_call.properties), c.entries);
    if (c.type == 3) {
      id factor = Property(encoder_call.properties, NSImageCompressionFactor);
      // The comparison is exact: even 0.3f must survive being wrapped in an object and read back
      // as a float.
      EXPECT_EQ(objc::send<float>(factor, objc::sel<"floatValue">()), c.factor);
    } else if (c.type == 2) {
      id dither = Property(encoder_call.properties, NSImageDitherTransparency);
      EXPECT_EQ(objc::send<BOOL>(dither, objc::sel<"boolValue">()), YES);
    }
  }
}

TEST_F(EncoderCalls, GIFOfAnImageWithoutAreaNeverReachesTheEncoder) {
  const float nan = std::nanf("");
  // NaN compares false with everything, so a check for width <= 0 would let it through. Each
  // dimension is tried on its own, so checking just one of them is not enough.
  const NSSize sizes[] = {{0, 4}, {4, 0}, {-1, 4}, {nan, 4}, {4, nan}};
  for (const NSSize &size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    id image = SolidImage(4, 4, 1, 2, 3, 255);  // its bitmap still gives TIFF data
    objc::send<void>(image, objc::sel<"setSize:">(), size);
    // Cleared after the image is set up, so the count below covers the GIF send alone.
    encoder_call = {};
    EXPECT_EQ(objc::send<id>(image, objc::sel<"GIFRepresentationQVX">()), nullptr);
    EXPECT_EQ(encoder_call.calls, 0);
  }
  // The counterpart: the same bitmap with its size left alone does reach the encoder, so the nils
  // above come from the size. The counter was cleared in the last round, hence one call.
  EXPECT_NE(objc::send<id>(SolidImage(4, 4, 1, 2, 3, 255), objc::sel<"GIFRepresentationQVX">()),
            nullptr);
  EXPECT_EQ(encoder_call.calls, 1);
}

int bitmaps_from_data = 0;
IMP original_rep_with_data = nullptr;
id CountRepWithData(id self, SEL cmd, id data) {
  ++bitmaps_from_data;
  return reinterpret_cast<id (*)(id, SEL, id)>(original_rep_with_data)(self, cmd, data);
}

// lockFocus draws into a cache that is no bitmap (then the bitmap is made from the drawing's
// TIFF data) or, with the focus switch, into a bitmap (which is returned as it is).
TEST_F(Additions, TheOpaqueBitmapIsTheDrawnBitmapOrOneMadeFromTheDrawingsTIFF) {
  id image = ImageOfPixels(4, 2, [](int x, int) {
    return x < 2 ? Rgba{0, 0, 0, 0} : Rgba{255, 0, 0, 153};
  });
  // A class method lives in the metaclass, which is what object_getClass answers for a class
  // object.
  ReplacedMethod count(object_getClass(reinterpret_cast<id>(objc::cls<"NSBitmapImageRep">())),
                       objc::sel<"imageRepWithData:">(), reinterpret_cast<IMP>(CountRepWithData));
  // Must be set before any image is drawn, because CountRepWithData calls through it.
  original_rep_with_data = count.original();
  struct Case {
    appkit::FocusStore store;
    int made_from_tiff;
  };
  // The count tells the two routes apart: one bitmap made from data for the cached store, none
  // when the drawing already is a bitmap.
  for (const Case &c : {Case{appkit::FocusStore::CachedRepresentation, 1},
                        Case{appkit::FocusStore::BitmapRepresentation, 0}}) {
    SCOPED_TRACE(c.made_from_tiff);
    bitmaps_from_data = 0;
    appkit::SetFocusStore(c.store);
    id rep = objc::send<id>(image, objc::sel<"opaqueBitmapImageRepQVX">());
    // The store is a global setting. It is put back before the first ASSERT, which would otherwise
    // leave the test early and pass the setting on to later tests.
    appkit::SetFocusStore(appkit::FocusStore::CachedRepresentation);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(bitmaps_from_data, c.made_from_tiff);
    EXPECT_TRUE(
        objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), objc::cls<"NSBitmapImageRep">()));
    id own = objc::send<id>(objc::send<id>(image, objc::sel<"representations">()),
                            objc::sel<"objectAtIndex:">(), 0u);
    // The result must not be the source's own representation, which still has its clear pixels.
    EXPECT_NE(rep, own);
    imaging::Decoded drawn = Decode(objc::send<id>(rep, objc::sel<"TIFFRepresentation">()));
    ASSERT_FALSE(drawn.pages.empty());
    Rgba white = PixelOf(drawn.pages[0], 0, 0), pink = PixelOf(drawn.pages[0], 3, 1);
    // The sum reaches 1020 only if all four channels are 255, so one comparison covers the whole
    // pixel.
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4 * 255);
    EXPECT_EQ(pink.r, 255);
    EXPECT_NEAR(pink.g, 102, 1);
    EXPECT_EQ(pink.a, 255);
  }
}

TEST_F(Additions, EmptyImagesGiveNoData) {
  id empty = objc::send<id>(objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()),
                            objc::sel<"init">());
  EXPECT_EQ(objc::send<id>(empty, objc::sel<"GIFRepresentationQVX">()), nullptr);
  EXPECT_EQ(objc::send<id>(empty, objc::sel<"PNGRepresentationQVX">()), nullptr);
  // This image comes from alloc and init without an autorelease, so the test gives up the
  // reference itself.
  objc_release(empty);
}

TEST_F(Additions, TheOpaqueBitmapIsAlwaysANewRendering) {
  id image = SolidImage(3, 2, 10, 20, 30, 255);
  id first = objc::send<id>(image, objc::sel<"opaqueBitmapImageRepQVX">());
  id second = objc::send<id>(image, objc::sel<"opaqueBitmapImageRepQVX">());
  ASSERT_NE(first, nullptr);
  // Both results are still held by the pool here, so different addresses mean different objects.
  EXPECT_NE(first, second);
  EXPECT_TRUE(
      objc::send<BOOL>(first, objc::sel<"isKindOfClass:">(), objc::cls<"NSBitmapImageRep">()));
  EXPECT_EQ(objc::send<int>(first, objc::sel<"pixelsWide">()), 3);
}

std::vector<id> RepresentationsOf(id image) {
  id list = objc::send<id>(image, objc::sel<"representations">());
  std::vector<id> reps;
  // The count is read once, before the first index is used.
  for (unsigned n = objc::send<unsigned>(list, objc::sel<"count">()), k = 0; k < n; ++k)
    reps.push_back(objc::send<id>(list, objc::sel<"objectAtIndex:">(), k));
  return reps;
}

bool WasDrawn(id image) {
  for (id rep : RepresentationsOf(image)) {
    // Drawing under the default focus store leaves a cached representation, while a copy keeps the
    // source's bitmaps. The answer therefore holds only while the store is CachedRepresentation.
    if (objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), objc::cls<"NSCachedImageRep">()))
      return true;
  }
  return false;
}

TEST_F(Additions, TheSameSizeAtFullOpacityUnflippedIsACopyAndAnythingElseIsDrawn) {
  id image = SolidImage(20, 10, 1, 2, 3, 255);
  // The requested size equals the source size, so proportional fitting changes nothing and both
  // settings must give a copy.
  for (BOOL proportionally : {BOOL{YES}, BOOL{NO}}) {
    id copy = Scale(image, 20, 10, 1.0f, NO, proportionally);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, image);
    // The vectors compare pointers, so the copy must list the very same representations in the
    // same order.
    EXPECT_EQ(RepresentationsOf(copy), RepresentationsOf(image)) << "a copy shares them";
    EXPECT_FALSE(WasDrawn(copy));
  }
  id faded_copy = objc::send<id>(image, objc::sel<"imageByFadingToFraction:">(), 1.0f);
  EXPECT_NE(faded_copy, image);
  EXPECT_FALSE(WasDrawn(faded_copy));
  EXPECT_FALSE(
      WasDrawn(objc::send<id>(image, objc::sel<"imageByScalingToSizeQVX:">(), NSMakeSize(20, 10))));
  struct Case {
    float w, h, fraction;
    BOOL flip;
  };
  // Each case departs from the copy conditions in one respect: the flip, the fraction or the
  // width. A NaN fraction is not equal to 1, so it must lead to a drawing as well.
  for (const Case &c : {Case{20, 10, 1.0f, YES}, Case{20, 10, 0.999f, NO}, Case{21, 10, 1.0f, NO},
                        Case{20, 10, std::nanf(""), NO}}) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.fraction << " " << int(c.flip));
    id drawn = Scale(image, c.w, c.h, c.fraction, c.flip, NO);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(WasDrawn(drawn));
    EXPECT_EQ(objc::send<BOOL>(drawn, objc::sel<"isFlipped">()), c.flip);
  }
}

// Drawn into a flipped image, the source lands upside down in its pixels (and so shows upright
// when the flipped image is drawn in turn).
TEST_F(Additions, FlippingDrawsTheSourceUpsideDownIntoThePixels) {
  // The red values of the rows are 0, 80 and 160, so every row can be told from the others.
  id image = ImageOfPixels(2, 3, [](int, int y) { return Rgba{80 * y, 0, 0, 255}; });
  for (BOOL flip : {BOOL{NO}, BOOL{YES}}) {
    // At full opacity the unflipped case would be a plain copy and test no drawing. 0.999 forces
    // one and moves the values by less than the tolerance: 160 * 0.999 is 159.84.
    id scaled = Scale(image, 2, 3, flip ? 1.0f : 0.999f, flip, NO);
    imaging::Decoded decoded = Decode(objc::send<id>(scaled, objc::sel<"PNGRepresentationQVX">()));
    ASSERT_FALSE(decoded.pages.empty());
    for (int y = 0; y < 3; ++y) {
      EXPECT_NEAR(PixelOf(decoded.pages[0], 1, y).r, 80 * (flip ? 2 - y : y), 1)
          << "flip " << int(flip) << " row " << y;
    }
  }
}

TEST_F(Additions, ProportionalFittingInSinglePrecision) {
  struct Case {
    float sw, sh, rw, rh;
    BOOL proportionally;
    float ow, oh;
  };
  // In the proportional cases the source's longer side takes the requested length and the other
  // side follows, even past the request: 200 x 100 into 100 x 10 scales by 100 / 200 and gives 100
  // x 50. The square source takes the requested size as it is, and so does the case without
  // proportions.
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
    // Sizes are compared exactly, so the order of the rounding steps matters as well as the
    // formula.
    EXPECT_EQ(size.width, c.ow) << c.sw << "x" << c.sh;
    EXPECT_EQ(size.height, c.oh) << c.sw << "x" << c.sh;
  }
  // Rounding the ratio first, as in 100 / 300 and then times 200, ends at 66.6666718. Multiplying
  // first and dividing once gives the float just below, about 66.6666641. This guards the table
  // entry against being rewritten as the simpler formula.
  static_assert(66.6666718f != 200.0f * 100.0f / 300.0f, "fitting in one step would differ");
}

// What one drawing of an image into the scaled image was sent with, and the interpolation of
// the context it drew into at the time.
struct SentDrawing {
  NSRect to, from;
  // If nothing was drawn, -1 remains, which is not the copy operation, so the test cannot pass on
  // defaults.
  int operation = -1;
  float fraction = 0;
  unsigned interpolation = 0;
};
SentDrawing last_drawing;
IMP original_drawing = nullptr;

void RecordDrawing(id self, SEL selector, NSRect to, NSRect from, int operation, float fraction) {
  // The interpolation is read before the call is passed on, while the new image's context is still
  // current. Once the focus is unlocked it could not be seen from here.
  id context = objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
  last_drawing = {to, from, operation, fraction,
                  objc::send<unsigned>(context, objc::sel<"imageInterpolation">())};
  // The drawing is still carried out, because the test goes on to examine the resulting pixels.
  reinterpret_cast<void (*)(id, SEL, NSRect, NSRect, int, float)>(original_drawing)(
      self, selector, to, from, operation, fraction);
}

// A 160 × 120 corner of a corpus photo, opaque, and the same samples for the reference.
struct Photo {
  // The vector gets its full size at once and is never resized, since view points into it. For the
  // same reason samples must be declared before view, and a copied Photo would have a view of the
  // other object's samples.
  std::vector<uint8_t> samples = std::vector<uint8_t>(160 * 120 * 4);
  PixelView view{samples.data(), 160, 120, 160 * 4, 4};
  id image = nullptr;
  Photo() {
    std::vector<uint8_t> jpeg = FileBytes(CorpusPath("jpeg/junk_jpeg_header.jpg"));
    imaging::Decoded decoded;
    // On failure image stays null, which the test asserts against before it uses the photo.
    if (!imaging::decode(jpeg.data(), jpeg.size(), {}, decoded)) return;
    const imaging::Bitmap &full = decoded.pages[0];
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x) {
        // The corner starts at column 300 and row 200, so the photo must be at least 460 by 320
        // pixels.
        const uint8_t *from = full.row(y + 200) + (x + 300) * full.samples_per_pixel;
        std::copy(from, from + 3, &samples[std::size_t(y * 160 + x) * 4]);
        samples[std::size_t(y * 160 + x) * 4 + 3] = 255;
      }
    }
    // With alpha at 255 premultiplying changes nothing, so the image holds exactly the samples the
    // reference is computed from.
    image = ImageOfPixels(160, 120, [this](int x, int y) {
      const uint8_t *p = &samples[std::size_t(y * 160 + x) * 4];
      return Rgba{p[0], p[1], p[2], 255};
    });
  }
};

// A photo scaled down is the high-quality filter's: close to a Lanczos-3 reduction, which the
// nearest-pixel and bilinear levels are not. The whole source goes into the whole new image by
// the copy operation, under high interpolation, with the fraction as given.
TEST_F(Additions, ScalingDrawsTheWholeSourceByCopyWithTheHighQualityFilter) {
  Photo photo;
  ASSERT_NE(photo.image, nullptr) << "the corpus photo cannot be read";
  ReplacedMethod spy(objc::cls<"NSImage">(), objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                     reinterpret_cast<IMP>(&RecordDrawing));
  // Set before scaling starts, because RecordDrawing calls through it.
  original_drawing = spy.original();
  // Width shrinks by 3.2 and height by 3. Without proportional fitting both requested lengths must
  // be used as given.
  id scaled = Scale(photo.image, 50, 40, 1.0f, NO, NO);
  ASSERT_NE(scaled, nullptr);
  EXPECT_TRUE(NSEqualRects(last_drawing.to, NSMakeRect(0, 0, 50, 40)));
  EXPECT_TRUE(NSEqualRects(last_drawing.from, NSMakeRect(0, 0, 160, 120)));
  EXPECT_EQ(last_drawing.operation, int{NSCompositeCopy});
  EXPECT_EQ(last_drawing.fraction, 1.0f);
  EXPECT_EQ(last_drawing.interpolation, unsigned{NSImageInterpolationHigh});
  imaging::Decoded decoded = Decode(objc::send<id>(scaled, objc::sel<"PNGRepresentationQVX">()));
  ASSERT_FALSE(decoded.pages.empty());
  const imaging::Bitmap &page = decoded.pages[0];
  ASSERT_EQ(page.width, 50);
  ASSERT_EQ(page.height, 40);
  // The page's own stride and sample count are passed along, so the comparison does not depend on
  // how the decoder lays out its rows.
  const PixelView reduced{page.row(0), page.width, page.height, int(page.bytes_per_row),
                          page.samples_per_pixel};
  // The value is in decibels, and higher means closer to the reference.
  EXPECT_GE(LanczosPsnr(photo.view, reduced), 45.0) << "not the high-quality filter";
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
  // Opaque white at fraction 0.5 has alpha 127.5, so both 127 and 128 are accepted. The index
  // picks the fourth sample of column 5 and relies on four samples per pixel.
  EXPECT_NEAR(page.row(5)[4 * 5 + 3], 128, 1);
}

TEST_F(Additions, TheGIFEncoderRaisingGivesNilOnlyForNSExceptions) {
  id image = SolidImage(2, 2, 1, 2, 3, 255);
  // Static, so that the lambda can use it without a capture. Only a lambda without captures
  // converts to the function pointer needed below.
  static id thrown;
  auto raising = [](id, SEL, unsigned, id) -> id { objc_exception_throw(thrown); };
  using Raise = id (*)(id, SEL, unsigned, id);
  // The inner cast turns the lambda into a function pointer with the method's signature; only that
  // pointer can then be cast to IMP.
  ReplacedMethod raises(objc::cls<"NSBitmapImageRep">(),
                        objc::sel<"representationUsingType:properties:">(),
                        reinterpret_cast<IMP>(static_cast<Raise>(raising)));

  thrown = objc::send<id>(
      objc::cls<"NSException">(), objc::sel<"exceptionWithName:reason:userInfo:">(),
      static_cast<id>(NSGenericException), static_cast<id>(nullptr), static_cast<id>(nullptr));
  // An NSException raised by the encoder is caught inside the method and turned into nil.
  EXPECT_EQ(objc::send<id>(image, objc::sel<"GIFRepresentationQVX">()), nullptr);

  // A plain NSObject can be thrown too, but it is no NSException and so must pass through the
  // method to the sender.
  thrown = objc::send<id>(objc::send<id>(objc::cls<"NSObject">(), objc::sel<"new">()),
                          objc::sel<"autorelease">());
  bool passed = false;
  try {
    objc::send<id>(image, objc::sel<"GIFRepresentationQVX">());
  } catch (const objc::Exception &e) {
    // The very same object must arrive, not another one raised in its place.
    passed = e.object() == thrown;
  }
  EXPECT_TRUE(passed);
}

// A message that raises while a method draws into its new image, each in turn: the exception
// reaches the sender, the focus is unlocked (the current context is the one before) and the
// new image is gone once the sender's pool is. unlockFocus raises after it has unlocked, and
// the image is then released without a second unlock.
IMP own_unlock_focus = nullptr;
// unlockFocus's own implementation while UnlockThenRaise stands in for it.
[[noreturn]] void UnlockThenRaise(id image, SEL selector) {
  // The real unlock runs first, so the focus is already given up when the exception starts. A
  // method that answered the exception with another unlock would unlock twice.
  reinterpret_cast<void (*)(id, SEL)>(own_unlock_focus)(image, selector);
  objc::raise("NSGenericException", sel_getName(selector));
}

TEST_F(Additions, AMessageRaisingWhileDrawingUnlocksTheFocusAndLeavesNoImage) {
  struct Case {
    const char *class_name;
    const char *selector;
    bool class_method;
  };
  // The first two cases raise before the focus is held, so there is nothing to unlock; the later
  // ones raise while it is held, or just after it was given up.
  const Case scaling[] = {
      {"NSImage", "setFlipped:", false},
      {"NSImage", "lockFocus", false},
      {"NSGraphicsContext", "currentContext", true},
      {"NSGraphicsContext", "setImageInterpolation:", false},
      {"NSImage", "drawInRect:fromRect:operation:fraction:", false},
      {"NSImage", "unlockFocus", false},
  };
  const Case opaque[] = {
      {"NSImage", "lockFocus", false},   {"NSColor", "whiteColor", true},
      {"NSColor", "set", false},         {"NSImage", "compositeToPoint:operation:", false},
      {"NSImage", "unlockFocus", false},
  };
  id source = SolidImage(6, 4, 10, 20, 30, 255);
  auto current_context = [] {
    return objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
  };
  // Both baselines are taken after the source is made, so the source is part of the count. Every
  // case must return to exactly these values.
  id context = current_context();
  std::size_t images = objc::live_count(objc::cls<"NSImage">());
  auto check = [&](const char *method, const Case &c, const std::function<void()> &send) {
    SCOPED_TRACE(std::string(method) + " with " + c.selector + " raising");
    // The pool takes what the method and the exception maker autorelease, so that popping it shows
    // whether anything else still holds the new image.
    void *pool = objc_autoreleasePoolPush();
    bool raised = false;
    {
      // The inner block ends the replacement before the checks. They send currentContext
      // themselves, which in one case is the very method made to raise.
      Class cls = objc_getClass(c.class_name);
      SEL selector = sel_registerName(c.selector);
      bool unlock = std::string(c.selector) == "unlockFocus";
      ReplacedMethod raising(cls, selector,
                             unlock ? reinterpret_cast<IMP>(&UnlockThenRaise)
                                    : reinterpret_cast<IMP>(&RaiseForSelector),
                             c.class_method);
      // Set for every case but used only by UnlockThenRaise, which needs the implementation it
      // stands in for.
      own_unlock_focus = raising.original();
      try {
        send();
      } catch (const objc::Exception &e) {
        // Stays false if nothing is raised or if the object is of another class, so a method that
        // swallows the exception fails the check.
        raised = objc::is_kind_of(e.object(), objc::cls<"NSException">());
      }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(current_context(), context) << "the focus is unlocked";
    // The pool goes before the count is read, since an autoreleased image would still be alive
    // until then.
    objc_autoreleasePoolPop(pool);
    EXPECT_EQ(objc::live_count(objc::cls<"NSImage">()), images) << "the new image is gone";
  };
  for (const Case &c : scaling) {
    // The new size and the flip rule out the plain copy, so each of the listed messages is really
    // sent.
    check("imageByScalingToSizeQVX", c, [&] { Scale(source, 3, 2, 1.0f, YES, NO); });
  }
  for (const Case &c : opaque) {
    check("opaqueBitmapImageRepQVX", c,
          [&] { objc::send<id>(source, objc::sel<"opaqueBitmapImageRepQVX">()); });
  }
}
}  // namespace
}  // namespace qvxtest
