// Images made from host pictures and optional mask pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/Foundation.h"
#include "corpus_files.hpp"
#include "family/host_entries.h"
#include "family/instance.h"
#include "fault/fault.h"
#include "host/pictures.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "picture_bridge_fixture.hpp"
#include "replaced_method.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureKind;
using host::PictureRows;

// The declaration gives the mask a default of nil, but the tests pass both arguments each time.
constexpr const char *kInit = "initWithPicture(img as picture, mask as picture=nil) as boolean";

// A view of a bitmap's memory. It owns nothing: rep and data belong to the image, so a Bitmap is
// good only while an object holds that image. The step is the number of bytes from one pixel to
// the next, and samples the number of channels.
struct Bitmap {
  id rep;
  const uint8_t *data;
  int row_bytes, step, samples;
};

// A count other than one is reported but does not stop the test, and the first representation is
// used. Bits per pixel divided by 8 give the step, so 32 bits become 4 bytes.
Bitmap OnlyRepresentation(id image) {
  id reps = objc::send<id>(image, objc::sel<"representations">());
  EXPECT_EQ(objc::send<unsigned>(reps, objc::sel<"count">()), 1u);
  id rep = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
  return Bitmap{rep, objc::send<unsigned char *>(rep, objc::sel<"bitmapData">()),
                objc::send<int>(rep, objc::sel<"bytesPerRow">()),
                objc::send<int>(rep, objc::sel<"bitsPerPixel">()) / 8,
                objc::send<int>(rep, objc::sel<"samplesPerPixel">())};
}

// Rows are found through the bitmap's own row length, which may include padding. Width times step
// would drift from the second row on.
const uint8_t *PixelOf(const Bitmap &b, int x, int y) {
  return b.data + y * b.row_bytes + x * b.step;
}

using PictureToImage = PictureBridgeTest;

TEST_F(PictureToImage, WithoutAMaskTheColoursAreCopiedByteForByte) {
  // Two opposite corners are set and the rest is zero. The last pixel of the second row comes out
  // right only if both row lengths, the picture's and the bitmap's, were followed.
  PictureRows rows = PictureRows::filled(3, 2, 0);
  rows.at(0, 0) = 0x00102030u;  // the picture's own byte 0 plays no part
  rows.at(2, 1) = 0xFFFFEE01u;
  Picture picture = host::make_picture(rows);
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), nullptr));
  Bitmap bitmap = OnlyRepresentation(Held(object));
  // Without a mask the bitmap has no alpha at all, rather than an alpha of 255 everywhere.
  EXPECT_EQ(bitmap.samples, 3);
  EXPECT_FALSE(objc::send<BOOL>(bitmap.rep, objc::sel<"hasAlpha">()));
  const uint8_t *first = PixelOf(bitmap, 0, 0);
  EXPECT_EQ(first[0], 0x10);
  EXPECT_EQ(first[1], 0x20);
  EXPECT_EQ(first[2], 0x30);
  const uint8_t *last = PixelOf(bitmap, 2, 1);
  EXPECT_EQ(last[0], 0xFF);
  EXPECT_EQ(last[1], 0xEE);
  EXPECT_EQ(last[2], 0x01);
  NSSize size = objc::send<NSSize>(Held(object), objc::sel<"size">());
  EXPECT_EQ(size.width, 3.0f);
  EXPECT_EQ(size.height, 2.0f);
}

TEST_F(PictureToImage, MaskPixelsBecomeAlphaWithColoursPremultiplied) {
  struct Case {
    uint8_t mask;
    uint8_t alpha;
    uint8_t from_255, from_100;
  };
  // Alpha is 255 minus the mask, so black is opaque and white is clear. Each colour is then
  // multiplied by alpha and divided by 255, dropping the fraction. Mask 128 gives alpha 127, and
  // 100 * 127 / 255 is 49.8, stored as 49.
  const Case cases[] = {{0, 255, 255, 100}, {255, 0, 0, 0}, {128, 127, 127, 49}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.mask));
    Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFFFF6464u));  // 255, 100, 100
    // Multiplying by 0x010101 repeats the value in red, green and blue: 128 becomes 0x808080.
    uint32_t grey = uint32_t(c.mask) * 0x010101u;
    Picture mask = host::make_picture(PictureRows::filled(2, 2, 0xFF000000u | grey));
    host::Object object = host().make("NSImageQVX");
    ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), mask.get()));
    Bitmap bitmap = OnlyRepresentation(Held(object));
    EXPECT_EQ(bitmap.samples, 4);
    const uint8_t *p = PixelOf(bitmap, 1, 1);
    EXPECT_EQ(p[0], c.from_255);
    EXPECT_EQ(p[1], c.from_100);
    EXPECT_EQ(p[3], c.alpha);
  }
}

TEST_F(PictureToImage, PicturesOfAnotherDepthAreRedrawnAndComparedByTheirCopies) {
  // Neither picture is 32 bits deep, so both are read through redrawn copies, and it is the
  // copies' sizes, 4 by 3 each, that have to agree.
  Picture picture =
      host::make_picture(PictureRows::filled(4, 3, 0xFF808080u), {PictureKind::World, 16, true});
  Picture mask =
      host::make_picture(PictureRows::filled(4, 3, 0xFF000000u), {PictureKind::World, 8, true});
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), mask.get()));
  Bitmap bitmap = OnlyRepresentation(Held(object));
  // Black survives the 8-bit world exactly, so alpha can be expected to be 255 - 0. The grey of
  // the picture need not survive 16 bits unchanged, and no colour is checked.
  EXPECT_EQ(PixelOf(bitmap, 3, 2)[3], 255);
}

TEST_F(PictureToImage, FailuresLeaveTheObjectEmpty) {
  Picture picture = host::make_picture(PictureRows::filled(4, 4, 0xFF000000u));
  // The mask is as high as the picture but only half as wide, and one differing side is enough for
  // a refusal.
  Picture small_mask = host::make_picture(PictureRows::filled(2, 4, 0xFF000000u));
  host::Object object =
      host().make_with("NSImageQVX", "Constructor(width as double, height as double)", 1.0, 1.0);
  // The object already holds its 1 by 1 image when this is read, so the failure has to bring the
  // number down by one.
  std::size_t images = objc::live_count(objc::cls<"NSImage">());
  EXPECT_FALSE(host().call<bool>(object, kInit, picture.get(), small_mask.get()));
  EXPECT_EQ(Held(object), nullptr);
  EXPECT_EQ(objc::live_count(objc::cls<"NSImage">()), images - 1) << "the old image was released";
  EXPECT_FALSE(
      host().call<bool>(object, kInit, static_cast<REALpicture>(nullptr), small_mask.get()));
  // Refused calls must leave no lock behind on either picture.
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(host::description_locks(small_mask.get()), 0);
}

TEST_F(PictureToImage, TheImageIsNotRegisteredSoANameFindsASecondObject) {
  Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFF000000u));
  host::Object object = host().make_with(
      "NSImageQVX", "Constructor(image as Picture, mask as picture=nil)", picture.get(), nullptr);
  ASSERT_NE(Held(object), nullptr);
  CFStringRef name = CFStringCreateWithCString(nullptr, "qvx-picture", kCFStringEncodingUTF8);
  // Naming the image gives a way to reach it without going through the object that holds it.
  objc::send<BOOL>(Held(object), objc::sel<"setName:">(),
                   static_cast<id>(const_cast<void *>(static_cast<const void *>(name))));
  CFRelease(name);
  host::Object found = host().call_shared<host::Object>(
      "NSImageQVX", "imageNamed(name as string) as NSImageQVX", host::String::utf8("qvx-picture"));
  ASSERT_TRUE(found);
  // An object made with initWithSize is found again by its image's name. An image made from a
  // picture has no registry entry, so the lookup makes a second object around the same image.
  EXPECT_NE(found.get(), object.get());
  EXPECT_EQ(Held(found), Held(object));
}

TEST_F(PictureToImage, APictureCanBeItsOwnMask) {
  // Locked twice at once: in place for the colours and again for the mask.
  Picture picture = host::make_picture(PictureRows::filled(3, 3, 0xFF40C0FFu));
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), picture.get()));
  // The pointer outlives the temporary Bitmap because the pixels belong to the image, which the
  // object still holds.
  const uint8_t *p = PixelOf(OnlyRepresentation(Held(object)), 2, 2);
  // The pixel's red is 0x40, green 0xC0 and blue 0xFF, so an alpha of 255 - 64 = 191 shows that
  // the mask is read from its red byte. Red becomes 64 * 191 / 255 = 47, and the full blue becomes
  // 191.
  EXPECT_EQ(p[3], 255 - 0x40);
  EXPECT_EQ(p[0], 0x40 * (255 - 0x40) / 255);
  EXPECT_EQ(p[2], 255 - 0x40);
  // Both locks and both extra references are back, leaving only the reference of the test.
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(picture.references(), 1);
  EXPECT_FALSE(host().call<bool>(object, kInit, static_cast<REALpicture>(nullptr),
                                 static_cast<REALpicture>(nullptr)));
}

TEST_F(PictureToImage, NoRepresentationImageOrCopyGivesFalseAndEveryLockBack) {
  Picture picture = host::make_picture(PictureRows::filled(5, 4, 0xFF112233u));
  // The mask is 16 bits deep so that locking it has to make a copy. Without that copy the site for
  // picture allocation would not be reached.
  Picture mask =
      host::make_picture(PictureRows::filled(5, 4, 0xFF808080u), {PictureKind::World, 16, true});
  // Read with both pictures alive, so any later difference is a redrawn copy that was not let go.
  std::size_t pictures = host::live_pictures();
  for (const char *site : {"appkit.imagerep.alloc", "appkit.bitmap.alloc", "appkit.image.alloc",
                           "host.picture.alloc"}) {
    SCOPED_TRACE(site);
    host::Object object = host().make("NSImageQVX");
    qvx_fault_arm(site, 1, 0);
    EXPECT_FALSE(host().call<bool>(object, kInit, picture.get(), mask.get()));
    // This separates the armed failure from any other reason for a false result. One call also
    // means that nothing tried the allocation a second time.
    EXPECT_EQ(qvx_fault_calls(site), 1) << "the site was reached";
    // Disarmed within each pass, so that making the next object is not hit by the fault of this
    // one.
    qvx_fault_disarm_all();
    EXPECT_EQ(Held(object), nullptr);
    EXPECT_EQ(host::description_locks(picture.get()), 0);
    EXPECT_EQ(picture.references(), 1);
    EXPECT_EQ(host::live_pictures(), pictures);
  }
  // Nor a picture whose size cannot be read, to be redrawn.
  Picture unsized =
      host::make_picture(PictureRows::filled(2, 2, 0xFF000000u), {PictureKind::Bitmap, 32, false});
  host::Object object = host().make("NSImageQVX");
  EXPECT_FALSE(host().call<bool>(object, kInit, unsized.get(), nullptr));
}

// These three functions take the place of Cocoa getters. Their parameters are those of a method
// without arguments, the receiver and the selector.
unsigned char *NoPixelMemory(id, SEL) { return nullptr; }
// Two bytes a pixel are too few for three or four samples of one byte each.
int SixteenBits(id, SEL) { return 16; }
// A row of the 5-pixel picture needs at least 15 bytes without alpha and 20 with it, so 4 cannot
// hold it.
int FourBytesARow(id, SEL) { return 4; }

TEST_F(PictureToImage, ALayoutThatCannotHoldThePixelsIsNotWritten) {
  Picture picture = host::make_picture(PictureRows::filled(5, 4, 0xFF112233u));
  Picture mask = host::make_picture(PictureRows::filled(5, 4, 0xFF000000u));
  struct Case {
    const char *selector;
    IMP answer;
  };
  // IMP is a generic function pointer type, so each function has to be cast from its real
  // signature.
  const Case cases[] = {{"bitmapData", reinterpret_cast<IMP>(&NoPixelMemory)},
                        {"bitsPerPixel", reinterpret_cast<IMP>(&SixteenBits)},
                        {"bytesPerRow", reinterpret_cast<IMP>(&FourBytesARow)}};
  for (const Case &c : cases) {
    // Each answer is tried without and with a mask, because the bitmap has three samples in one
    // case and four in the other.
    for (REALpicture with : {static_cast<REALpicture>(nullptr), mask.get()}) {
      SCOPED_TRACE(testing::Message() << c.selector << (with != nullptr ? " with mask" : ""));
      host::Object object = host().make("NSImageQVX");
      // The replacement lives for one pass of the loop, so no two of the false answers are in
      // force together.
      ReplacedMethod answer(objc::cls<"NSBitmapImageRep">(), sel_registerName(c.selector),
                            c.answer);
      EXPECT_FALSE(host().call<bool>(object, kInit, picture.get(), with));
      EXPECT_EQ(Held(object), nullptr);
      EXPECT_EQ(host::description_locks(picture.get()), 0);
    }
  }
}

TEST_F(PictureToImage, ACocoaMessageRaisingMidwayGivesEveryLockAndReferenceBack) {
  // The picture is locked in place, the mask through a 32-bit copy of it.
  Picture picture = host::make_picture(PictureRows::filled(5, 4, 0xFF112233u));
  Picture mask =
      host::make_picture(PictureRows::filled(5, 4, 0xFF808080u), {PictureKind::World, 16, true});
  struct Case {
    const char *class_name;
    const char *selector;
  };
  // The messages stand in the order the work needs them: set up the bitmap, get its memory, make
  // the image, add the bitmap to it. Each later case therefore has more to give back when it
  // raises.
  const Case cases[] = {
      {"NSBitmapImageRep",
       "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:"
       "isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:"},
      {"NSBitmapImageRep", "bitmapData"},
      {"NSImage", "initWithSize:"},
      {"NSImage", "addRepresentation:"},
  };
  // All three numbers are read before any case runs, so whatever one case leaves behind also fails
  // the cases after it.
  std::size_t pictures = host::live_pictures();
  std::size_t reps = objc::live_count(objc::cls<"NSBitmapImageRep">());
  std::size_t images = objc::live_count(objc::cls<"NSImage">());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selector);
    host::Object object = host().make("NSImageQVX");
    {
      // The inner block ends the raising method before the exception is taken and the objects are
      // counted.
      RaisingMethod raising(objc_getClass(c.class_name), sel_registerName(c.selector));
      // The Cocoa exception must not come out of the call as a C++ exception. The call returns
      // false and the error waits as a host exception.
      EXPECT_FALSE(host().call<bool>(object, kInit, picture.get(), mask.get()));
    }
    // The message ends with the selector, which shows that the call failed at the intended step
    // and not earlier. Taking it also clears it for the next case.
    EXPECT_EQ(TakeExceptionMessage(),
              std::string("A Cocoa NSGenericException was not handled: ") + c.selector);
    EXPECT_EQ(Held(object), nullptr);
    EXPECT_EQ(host::description_locks(picture.get()), 0);
    EXPECT_EQ(host::description_locks(mask.get()), 0);
    EXPECT_EQ(picture.references(), 1);
    EXPECT_EQ(mask.references(), 1);
    EXPECT_EQ(host::live_pictures(), pictures) << "the mask's copy is gone";
    // A bitmap or image allocated before the raise must be freed too, even when its own
    // initialiser is what raised.
    EXPECT_EQ(objc::live_count(objc::cls<"NSBitmapImageRep">()), reps);
    EXPECT_EQ(objc::live_count(objc::cls<"NSImage">()), images);
  }
}

// An image with alpha, to a picture with a mask and back: the alpha comes back exactly, and
// the colours of opaque and clear pixels. A partly transparent colour is multiplied by its
// alpha twice: the picture holds it premultiplied, and the initialiser multiplies again.
TEST_F(PictureToImage, ARoundTripThroughAPictureAndItsMaskKeepsTheAlpha) {
  std::vector<uint8_t> png = FileBytes(CorpusPath("png/basn6a08.png"));
  ASSERT_FALSE(png.empty());
  host::Object original = host().make_with("NSImageQVX", "Constructor(data as string)",
                                           host::String::bytes(png.data(), png.size()));
  ASSERT_NE(Held(original), nullptr);
  // The method's caller owns the picture it returns, so the reference is adopted and not retained
  // again. The same goes for the mask below.
  Picture picture =
      Picture::adopt(host().call<REALpicture>(original, "CopyPictureWithMask as picture"));
  ASSERT_TRUE(picture);
  Picture mask = Picture::adopt(rb::REALGetPictureMask(picture.get(), true));
  ASSERT_TRUE(mask);
  host::Object back = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(back, kInit, picture.get(), mask.get()));

  Bitmap before = OnlyRepresentation(Held(original));
  Bitmap after = OnlyRepresentation(Held(back));
  ASSERT_EQ(before.samples, 4);
  // The checks below multiply the decoded colours by alpha themselves, so they are right only if
  // the decoder left them unmultiplied.
  ASSERT_EQ(objc::send<unsigned>(before.rep, objc::sel<"bitmapFormat">()), 2u)
      << "straight alpha as decoded";
  PictureRows colours = *host::picture_rows(picture.get());
  // These count the pixels of each kind, so that the end of the test can tell whether every branch
  // was used.
  int opaque = 0, clear = 0, partial = 0;
  for (int y = 0; y < colours.height; ++y) {
    for (int x = 0; x < colours.width; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint8_t *was = PixelOf(before, x, y);
      const uint8_t *now = PixelOf(after, x, y);
      uint32_t a = was[3];
      ASSERT_EQ(now[3], a);
      uint32_t held = colours.at(x, y);
      // The row word is 0xAARRGGBB, so shifts of 16, 8 and 0 bring out red, green and blue in the
      // order of the bitmap's bytes.
      const uint32_t premultiplied[3] = {held >> 16 & 0xFF, held >> 8 & 0xFF, held & 0xFF};
      for (int i = 0; i < 3; ++i) {
        if (a == 255) {
          ASSERT_EQ(now[i], was[i]);
        } else if (a == 0) {
          ASSERT_EQ(now[i], 0);
        } else {
          // The first multiplication may round either way, so it gets a tolerance of one. With
          // colour 200 and alpha 128 the exact value is 100.4.
          ASSERT_NEAR(premultiplied[i], was[i] * a / 255.0, 1.0) << "the picture's colour";
          // The second starts from the value the picture really holds and drops the fraction, so
          // it can be checked exactly: 100 * 128 / 255 gives 50.
          ASSERT_EQ(uint32_t{now[i]}, premultiplied[i] * a / 255) << "multiplied again";
        }
      }
      (a == 255 ? opaque : a == 0 ? clear : partial)++;
    }
  }
  // If the image had no pixels of one kind, the matching branch above would pass without checking
  // anything.
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
  EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace qvxtest
