// Drawing into Core Graphics contexts, and images back to host pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "Foundation/Foundation.h"
#include "host/pictures.hpp"
#include "objc/send.hpp"
#include "picture_bridge_fixture.hpp"
#include "replaced_method.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureRows;

// Draws images through the two context rows and the three picture rows, and checks pixels,
// arguments, nil results and what is left behind. Most tests start from HalfMaskedRed, whose
// opaque and transparent halves show at once which part was drawn. Context supplies a bitmap to
// draw into, CurrentMarker a current context that must come back. Faults armed by name cover calls
// that give nothing, and ExpectCleanRaise covers messages that raise, by replacing one method
// while the call runs.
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

// Owns the bitmap and what Core Graphics made over it. The destructor releases the context before
// the pixel vector goes, so the context does not outlive its memory. It must stay in place and not
// be copied, since a copy would release the same references again.
struct Context {
  std::vector<uint8_t> pixels;
  CGColorSpaceRef space;
  CGContextRef context;
  // Widened to size_t before multiplying. The vector starts as zeros, so a pixel nobody drew reads
  // as transparent black.
  Context(int w, int h) : pixels(size_t(w) * 4 * h) {
    space = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), w, h, 8, w * 4, space, 2);
  }
  ~Context() {
    CGContextRelease(context);
    CGColorSpaceRelease(space);
  }
  // The address as the integer that the drawing rows take for cgcontext.
  int32_t handle() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(context)); }
  // Here w must be the width given to the constructor, as it is not stored: at(3, 0, 4) is byte
  // 12. The four bytes are alpha, red, green and blue.
  const uint8_t *at(int x, int y, int w) const { return &pixels[(size_t(y) * w + x) * 4]; }
};

// What reached the image's drawing message.
struct DrawCall {
  int calls = 0;
  NSPoint point{};
  NSRect destination{}, source{};
  int operation = 0;
  float fraction = 0;
};
// Global because the recorders are plain functions installed as method implementations and can
// capture nothing. A test clears it before each recording.
DrawCall drawn;

// Takes the receiver and selector first, as an Objective-C implementation must. The new value is
// built in full before it is assigned, so calls + 1 still sees the old count. Nothing is drawn.
void RecordDrawInRect(id, SEL, NSRect destination, NSRect source, int operation, float fraction) {
  drawn = {drawn.calls + 1, {}, destination, source, operation, fraction};
}
void RecordDrawAtPoint(id, SEL, NSPoint point, NSRect source, int operation, float fraction) {
  drawn = {drawn.calls + 1, point, {}, source, operation, fraction};
}

// Compares exactly. Callers pass float literals because the rectangle holds floats: 0.1f equals
// the narrowed 0.1, the double 0.1 does not.
void ExpectRect(const NSRect &r, float x, float y, float w, float h) {
  EXPECT_EQ(r.origin.x, x);
  EXPECT_EQ(r.origin.y, y);
  EXPECT_EQ(r.size.width, w);
  EXPECT_EQ(r.size.height, h);
}

// A message of the drawing sequence, made to raise.
struct RaisePoint {
  const char *class_name;
  const char *selector;
  // True for a message sent to the class itself, false for one sent to an instance.
  bool class_method;
};

// The steps around the image's own drawing message, in the order they are sent.
const RaisePoint kContextSteps[] = {
    {"NSGraphicsContext", "graphicsContextWithGraphicsPort:flipped:", true},
    {"NSGraphicsContext", "saveGraphicsState", true},
    {"NSGraphicsContext", "setCurrentContext:", true},
    {"NSGraphicsContext", "flushGraphics", false},
};

// An NSGraphicsContext over a bitmap context of its own, current while the scope lasts, so that
// a test can see it current again after a call. It is gone with the scope.
struct CurrentMarker {
  // Must stay the first member: members are initialised in this order, so the autoreleased
  // NSGraphicsContext below lands in this pool.
  void *pool = objc_autoreleasePoolPush();
  Context target{1, 1};
  id context = objc::send<id>(objc::cls<"NSGraphicsContext">(),
                              objc::sel<"graphicsContextWithGraphicsPort:flipped:">(),
                              static_cast<void *>(target.context), BOOL{NO});
  CurrentMarker() { SetCurrent(context); }
  ~CurrentMarker() {
    // Cleared first, so that the context is no longer current when the pool lets go of it. The
    // pool is popped in the destructor's body, before target is destroyed, so the
    // NSGraphicsContext goes before the bitmap context it was made over.
    SetCurrent(nullptr);
    objc_autoreleasePoolPop(pool);
  }
  static void SetCurrent(id context) {
    objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"setCurrentContext:">(), context);
  }
};

class DrawingRows : public PictureBridgeTest {
 protected:
  // An opaque red picture with a mask that hides its right half.
  host::Object HalfMaskedRed(int w, int h) {
    Picture picture = host::make_picture(PictureRows::filled(w, h, 0xFFFF0000u));
    PictureRows mask_rows = PictureRows::filled(w, h, 0xFF000000u);
    // White in the mask hides and black shows. For w = 4, columns 2 and 3 turn white, while 0 and
    // 1 stay black and leave the red opaque.
    for (int y = 0; y < h; ++y) {
      for (int x = w / 2; x < w; ++x) mask_rows.at(x, y) = 0xFFFFFFFFu;
    }
    Picture mask = host::make_picture(mask_rows);
    host::Object object = host().make("NSImageQVX");
    EXPECT_TRUE(host().call<bool>(object, kFromPicture, picture.get(), mask.get()));
    return object;
  }
  id CurrentContext() { return CurrentGraphicsContext(); }
  // Draws a 4 by 4 source onto a 4 by 4 destination with copy at full fraction, so the target
  // receives the image's pixels unscaled.
  bool DrawAtRect(const host::Object &image, int32_t context) {
    return host().call<bool>(image, kAtRect, context, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 4.0, 4.0,
                             int32_t{1}, 1.0);
  }
  // Runs `call` (true when it succeeded) with the message at `point` raising, over a context
  // made current before: the call fails, the host sees the exception, that context is current
  // again, no graphics state stays saved, and no world, bitmap context or colour space is left.
  template <class Call>
  void ExpectCleanRaise(const RaisePoint &point, Call &&call) {
    SCOPED_TRACE(point.selector);
    // Counted before the marker exists, which is why one more context and one more colour space
    // are expected at the end, but no more worlds.
    std::size_t worlds = qd::live_gworlds(), contexts = cg::live_contexts();
    std::size_t spaces = cg::live_color_spaces();
    CurrentMarker marker;
    {
      // The method raises only inside these braces. The checks below and the marker's destructor
      // send messages of the same class, setCurrentContext: among them, and need the real methods
      // back.
      RaisingMethod raising(objc_getClass(point.class_name), sel_registerName(point.selector),
                            point.class_method);
      EXPECT_FALSE(call());
    }
    // The message ends with the selector, which shows that the exception came from the chosen step
    // and not from another one.
    EXPECT_EQ(TakeExceptionMessage(),
              std::string("A Cocoa NSGenericException was not handled: ") + point.selector);
    EXPECT_EQ(CurrentContext(), marker.context);
    EXPECT_FALSE(PopSavedGraphicsState());
    EXPECT_EQ(qd::live_gworlds(), worlds);
    EXPECT_EQ(cg::live_contexts(), contexts + 1) << "only the marker's";
    EXPECT_EQ(cg::live_color_spaces(), spaces + 1) << "only the marker's";
  }
  bool DrawAtPoint(const host::Object &image, int32_t context) {
    return host().call<bool>(image, kAtPoint, context, 0.0, 0.0, 0.0, 0.0, 4.0, 4.0, int32_t{1},
                             1.0);
  }
};

TEST_F(DrawingRows, AtRectDrawsIntoTheContextAndRestoresTheCurrentOne) {
  host::Object image = HalfMaskedRed(4, 4);
  Context target(4, 4);
  // Whatever is current now, nil included, has to be current after the call.
  id before = CurrentContext();
  EXPECT_TRUE(host().call<bool>(image, kAtRect, target.handle(), 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 4.0,
                                4.0, int32_t{1}, 1.0));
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
  // Were sx ignored, the opaque red half would land here and alpha would be 255.
  EXPECT_EQ(target.at(0, 0, 4)[0], 0);
}

TEST_F(DrawingRows, EmptyObjectsAndBogusContextsDrawNothing) {
  host::Object empty = host().make("NSImageQVX");
  Context target(2, 2);
  EXPECT_FALSE(host().call<bool>(empty, kAtRect, target.handle(), 0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 2.0,
                                 2.0, int32_t{2}, 1.0));
  host::Object image = HalfMaskedRed(2, 2);
  id before = CurrentContext();
  // Null, an arbitrary number, and an address four bytes into a real context, which is near a
  // valid one but is none.
  for (int32_t bogus : {0, 0x1234, target.handle() + 4}) {
    EXPECT_FALSE(host().call<bool>(image, kAtRect, bogus, 0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 2.0, 2.0,
                                   int32_t{2}, 1.0));
    EXPECT_FALSE(
        host().call<bool>(image, kAtPoint, bogus, 0.0, 0.0, 0.0, 0.0, 2.0, 2.0, int32_t{2}, 1.0));
  }
  EXPECT_EQ(CurrentContext(), before);
  // Returning false is the whole answer; the host is not given an exception as well.
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(DrawingRows, CopiesBackToPicturesUprightWithAlphaAsMask) {
  host::Object image = HalfMaskedRed(4, 2);
  Picture picture = Picture::adopt(host().call<REALpicture>(image, "CopyPicture as picture"));
  Picture mask = Picture::adopt(host().call<REALpicture>(image, "CopyMask as picture"));
  Picture both = Picture::adopt(host().call<REALpicture>(image, "CopyPictureWithMask as picture"));
  // The three checks are fatal because the rows are dereferenced without a further test.
  ASSERT_TRUE(picture);
  ASSERT_TRUE(mask);
  ASSERT_TRUE(both);
  PictureRows colours = *host::picture_rows(picture.get());
  EXPECT_EQ(colours.width, 4);
  // The top byte is masked off, so the comparison covers the colour alone.
  EXPECT_EQ(colours.at(0, 0) & 0x00FFFFFFu, 0x00FF0000u);
  EXPECT_EQ(colours.at(3, 1) & 0x00FFFFFFu, 0u) << "transparent reads as black";
  PictureRows grey = *host::picture_rows(mask.get());
  // The mask is the inverse of alpha: the opaque left half is black, the transparent right half
  // white.
  EXPECT_EQ(grey.at(0, 1) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(grey.at(3, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
  ASSERT_TRUE(host::mask_rows(both.get()).has_value());
  EXPECT_EQ(host::mask_rows(both.get())->at(3, 0) & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(DrawingRows, FractionalSizesAreCutAndEmptyImagesGiveNoPicture) {
  struct Case {
    double w, h;
    int32_t width, height;  // 0: no picture
  };
  // Sizes are cut toward zero: 10.5 by 20.7 gives 10 by 20, and 3.999 gives 3. A width of 0.5
  // becomes 0, and then there is no picture although the height is 4.
  const Case cases[] = {{10.5, 20.7, 10, 20}, {3.999, 1.0, 3, 1}, {0.5, 4.0, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    host::Object sized =
        host().make_with("NSImageQVX", "Constructor(width as double, height as double)", c.w, c.h);
    Picture picture = Picture::adopt(host().call<REALpicture>(sized, "CopyPicture as picture"));
    if (c.width == 0) {
      EXPECT_FALSE(picture);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(host::picture_rows(picture.get())->width, c.width);
    EXPECT_EQ(host::picture_rows(picture.get())->height, c.height);
  }
  host::Object image =
      host().make_with("NSImageQVX", "Constructor(width as double, height as double)", 10.5, 20.7);
  host::Object zero = host().make_with("NSImageQVX", "Constructor");
  for (const char *row :
       {"CopyPicture as picture", "CopyMask as picture", "CopyPictureWithMask as picture"}) {
    EXPECT_EQ(host().call<REALpicture>(zero, row), nullptr) << row;
  }
  host::refuse_picture_masks(true);
  Picture unmasked =
      Picture::adopt(host().call<REALpicture>(image, "CopyPictureWithMask as picture"));
  // Turned off again right after the call, so that later calls get their masks.
  host::refuse_picture_masks(false);
  EXPECT_TRUE(unmasked) << "the picture comes back even when the host gives it no mask";
}

TEST_F(DrawingRows, SizesBeyondAWorldsCoordinatesGiveNoPicture) {
  // Cut to 16 bits, the world would hold fewer rows than the context drawn over it.
  struct Case {
    double w, h;
    bool made;
  };
  // 32767 is the largest signed 16-bit number and must still work; 32768 is the first that does
  // not fit. 65537 is 1 once cut to 16 bits, so it would pass a check made after the cut.
  const Case cases[] = {{2, 32767, true}, {2, 32768, false}, {2, 65537, false}, {65537, 2, false}};
  host::Object image = HalfMaskedRed(2, 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // The same image is resized for each case; its 2 by 2 content is scaled to the new size.
    host().call<void>(image, "setSize(width as double, height as double)", c.w, c.h);
    for (const char *row :
         {"CopyPicture as picture", "CopyMask as picture", "CopyPictureWithMask as picture"}) {
      Picture picture = Picture::adopt(host().call<REALpicture>(image, row));
      EXPECT_EQ(static_cast<bool>(picture), c.made) << row;
      if (picture) {
        EXPECT_EQ(host::picture_rows(picture.get())->height, int32_t(c.h));
      }
    }
  }
}

TEST_F(DrawingRows, RenderingWithoutAWorldContextOrPictureGivesNil) {
  host::Object image = HalfMaskedRed(4, 2);
  for (const char *row :
       {"CopyPicture as picture", "CopyMask as picture", "CopyPictureWithMask as picture"}) {
    // Each site is one thing the rendering needs, and it fails alone, for each of the three rows.
    for (const char *site : {"qd.gworld", "qd.lockpixels", "cg.colorspace", "cg.context",
                             "appkit.context.alloc", "host.picture.alloc"}) {
      SCOPED_TRACE(testing::Message() << row << " " << site);
      qvx_fault_arm(site, 1, 0);
      EXPECT_FALSE(Picture::adopt(host().call<REALpicture>(image, row)));
      // Read before disarming. A count of 1 shows that the nil came from this fault, not from an
      // earlier exit, and that the step was not tried again.
      EXPECT_EQ(qvx_fault_calls(site), 1) << "the site was reached";
      qvx_fault_disarm_all();
    }
  }
  // A mask that cannot be made: the picture comes back without one.
  qvx_fault_arm("host.picture.alloc", 2, 0);
  // The picture is the first allocation and its mask the second, so the armed fault hits the mask
  // alone.
  Picture unmasked =
      Picture::adopt(host().call<REALpicture>(image, "CopyPictureWithMask as picture"));
  ASSERT_TRUE(unmasked);
  EXPECT_FALSE(host::mask_rows(unmasked.get()).has_value());
}

TEST_F(DrawingRows, PartlyTransparentImagesComeBackPremultipliedWithTheirAlphaAsGrey) {
  // Colour 255, 100, 100 under mask grey 128: alpha 127, colours premultiplied to 127, 49, 49.
  Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFFFF6464u));
  Picture mask = host::make_picture(PictureRows::filled(2, 2, 0xFF808080u));
  host::Object image = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(image, kFromPicture, picture.get(), mask.get()));
  Picture colours = Picture::adopt(host().call<REALpicture>(image, "CopyPicture as picture"));
  Picture grey = Picture::adopt(host().call<REALpicture>(image, "CopyMask as picture"));
  ASSERT_TRUE(colours);
  ASSERT_TRUE(grey);
  // 7F is 127 and 31 is 49: 100 * 127 / 255 is 49.8, which is cut and not rounded.
  EXPECT_EQ(host::picture_rows(colours.get())->at(1, 1) & 0x00FFFFFFu, 0x007F3131u);
  // The whole word is compared here, so the top byte must be zero too; hex 80 is 128.
  EXPECT_EQ(host::picture_rows(grey.get())->at(1, 1), 0x00808080u) << "255 - 127, byte 0 zero";
}

TEST_F(DrawingRows, BothRowsMakeTheContextThatWasCurrentCurrentAgain) {
  host::Object image = HalfMaskedRed(4, 4);
  Context target(4, 4);
  // Gives the calls a real context to bring back, where the first test takes whatever was current.
  CurrentMarker marker;
  EXPECT_TRUE(DrawAtRect(image, target.handle()));
  EXPECT_EQ(CurrentContext(), marker.context);
  EXPECT_EQ(target.at(0, 0, 4)[1], 255) << "drawn";
  // Wiped so that the second check sees what AtPoint drew, not what AtRect left.
  std::fill(target.pixels.begin(), target.pixels.end(), 0);
  EXPECT_TRUE(DrawAtPoint(image, target.handle()));
  EXPECT_EQ(CurrentContext(), marker.context);
  EXPECT_EQ(target.at(0, 0, 4)[1], 255) << "drawn";
  EXPECT_FALSE(PopSavedGraphicsState());
}

TEST_F(DrawingRows, CoordinatesOperationAndFractionReachCocoaNarrowedButNotRounded) {
  host::Object image = HalfMaskedRed(2, 2);
  Context target(2, 2);
  drawn = {};
  {
    ReplacedMethod record(objc::cls<"NSImage">(),
                          objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                          reinterpret_cast<IMP>(&RecordDrawInRect));
    // The values are chosen to show meddling: 0.1 is inexact, -3.5 negative, the source size
    // empty, operation 99 unusual and fraction 1.5 above one. The call still answers true, because
    // the recorder returns normally.
    EXPECT_TRUE(host().call<bool>(image, kAtRect, target.handle(), 10.25, -3.5, 0.1, 7.75, 1.125,
                                  2.0, 0.0, 0.0, int32_t{99}, 1.5));
  }
  EXPECT_EQ(drawn.calls, 1);
  ExpectRect(drawn.destination, 10.25f, -3.5f, 0.1f, 7.75f);
  ExpectRect(drawn.source, 1.125f, 2.0f, 0.0f, 0.0f);
  EXPECT_EQ(drawn.operation, 99);
  EXPECT_EQ(drawn.fraction, 1.5f);

  // Starts the count from zero again, so the 1 below belongs to the AtPoint call.
  drawn = {};
  {
    ReplacedMethod record(objc::cls<"NSImage">(),
                          objc::sel<"drawAtPoint:fromRect:operation:fraction:">(),
                          reinterpret_cast<IMP>(&RecordDrawAtPoint));
    // sx and sy, the fourth and fifth arguments, are the source's origin.
    EXPECT_TRUE(host().call<bool>(image, kAtPoint, target.handle(), 10.25, 0.1, 1.5, 2.5, 3.25, 0.0,
                                  int32_t{-7}, -0.5));
  }
  EXPECT_EQ(drawn.calls, 1);
  EXPECT_EQ(drawn.point.x, 10.25f);
  EXPECT_EQ(drawn.point.y, 0.1f);
  ExpectRect(drawn.source, 1.5f, 2.5f, 3.25f, 0.0f);
  EXPECT_EQ(drawn.operation, -7);
  EXPECT_EQ(drawn.fraction, -0.5f);
}

TEST_F(DrawingRows, DrawingThatRaisesMidwayRestoresTheStateAndLeavesNothing) {
  host::Object image = HalfMaskedRed(4, 4);
  Context target(4, 4);
  struct Row {
    const char *drawing;
    bool at_point;
  };
  const Row rows[] = {{"drawInRect:fromRect:operation:fraction:", false},
                      {"drawAtPoint:fromRect:operation:fraction:", true}};
  for (const Row &row : rows) {
    // A fresh copy for each row, since the image's own message differs between them: four context
    // steps and one drawing message make five runs per row.
    std::vector<RaisePoint> points(std::begin(kContextSteps), std::end(kContextSteps));
    points.push_back({"NSImage", row.drawing, false});
    for (const RaisePoint &point : points) {
      // The call is handed over as a lambda so that it runs while the method is replaced.
      ExpectCleanRaise(point, [&] {
        return row.at_point ? DrawAtPoint(image, target.handle())
                            : DrawAtRect(image, target.handle());
      });
    }
  }
  // An ordinary call at the end, into the same target that all the failed ones used.
  EXPECT_TRUE(DrawAtRect(image, target.handle())) << "every method is back";
}

TEST_F(DrawingRows, RenderingThatRaisesMidwayLeavesNoWorldContextOrState) {
  host::Object image = HalfMaskedRed(4, 2);
  // One list serves the three picture rows, because all of them draw with drawInRect:. That makes
  // 3 times 5 runs.
  std::vector<RaisePoint> points(std::begin(kContextSteps), std::end(kContextSteps));
  points.push_back({"NSImage", "drawInRect:fromRect:operation:fraction:", false});
  for (const char *row :
       {"CopyPicture as picture", "CopyMask as picture", "CopyPictureWithMask as picture"}) {
    SCOPED_TRACE(row);
    for (const RaisePoint &point : points) {
      ExpectCleanRaise(point, [&] {
        // A nil picture converts to false, which ExpectCleanRaise takes as the failed call it
        // expects.
        return static_cast<bool>(Picture::adopt(host().call<REALpicture>(image, row)));
      });
    }
  }
}

}  // namespace
}  // namespace qvxtest
