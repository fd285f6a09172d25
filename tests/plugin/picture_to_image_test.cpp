// Images made from host pictures and optional mask pictures.
#include <gtest/gtest.h>

#include "CoreFoundation/CoreFoundation.h"
#include "Foundation/Foundation.h"
#include "core/instance.h"
#include "host/pictures.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureKind;
using host::PictureRows;

constexpr const char *kInit = "initWithPicture(img as picture, mask as picture=nil) as boolean";

struct Bitmap {
  id rep;
  const uint8_t *data;
  int row_bytes, step, samples;
};

Bitmap OnlyRepresentation(id image) {
  id reps = objc::send<id>(image, objc::sel<"representations">());
  EXPECT_EQ(objc::send<unsigned>(reps, objc::sel<"count">()), 1u);
  id rep = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
  return Bitmap{rep, objc::send<unsigned char *>(rep, objc::sel<"bitmapData">()),
                objc::send<int>(rep, objc::sel<"bytesPerRow">()),
                objc::send<int>(rep, objc::sel<"bitsPerPixel">()) / 8,
                objc::send<int>(rep, objc::sel<"samplesPerPixel">())};
}

const uint8_t *PixelOf(const Bitmap &b, int x, int y) { return b.data + y * b.row_bytes + x * b.step; }

class PictureToImage : public PluginTest {
 protected:
  id Held(const host::Object &o) { return HeldObject(o.get()); }
};

TEST_F(PictureToImage, WithoutAMaskTheColoursAreCopiedByteForByte) {
  PictureRows rows = PictureRows::filled(3, 2, 0);
  rows.at(0, 0) = 0x00102030u;  // the picture's own byte 0 plays no part
  rows.at(2, 1) = 0xFFFFEE01u;
  Picture picture = host::make_picture(rows);
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), nullptr));
  Bitmap bitmap = OnlyRepresentation(Held(object));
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
  const Case cases[] = {{0, 255, 255, 100}, {255, 0, 0, 0}, {128, 127, 127, 49}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.mask));
    Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFFFF6464u));  // 255, 100, 100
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
  Picture picture = host::make_picture(PictureRows::filled(4, 3, 0xFF808080u),
                                       {PictureKind::World, 16, true});
  Picture mask = host::make_picture(PictureRows::filled(4, 3, 0xFF000000u),
                                    {PictureKind::World, 8, true});
  host::Object object = host().make("NSImageQVX");
  ASSERT_TRUE(host().call<bool>(object, kInit, picture.get(), mask.get()));
  Bitmap bitmap = OnlyRepresentation(Held(object));
  EXPECT_EQ(PixelOf(bitmap, 3, 2)[3], 255);
}

TEST_F(PictureToImage, FailuresLeaveTheObjectEmpty) {
  Picture picture = host::make_picture(PictureRows::filled(4, 4, 0xFF000000u));
  Picture small_mask = host::make_picture(PictureRows::filled(2, 4, 0xFF000000u));
  host::Object object = host().make_with("NSImageQVX",
                                         "Constructor(width as double, height as double)", 1.0, 1.0);
  std::size_t images = objc::live_count(objc::cls<"NSImage">());
  EXPECT_FALSE(host().call<bool>(object, kInit, picture.get(), small_mask.get()));
  EXPECT_EQ(Held(object), nullptr);
  EXPECT_EQ(objc::live_count(objc::cls<"NSImage">()), images - 1) << "the old image was released";
  EXPECT_FALSE(host().call<bool>(object, kInit, static_cast<REALpicture>(nullptr), small_mask.get()));
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(host::description_locks(small_mask.get()), 0);
}

TEST_F(PictureToImage, TheImageIsNotRegisteredSoANameFindsASecondObject) {
  Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFF000000u));
  host::Object object = host().make_with("NSImageQVX",
                                         "Constructor(image as Picture, mask as picture=nil)",
                                         picture.get(), nullptr);
  ASSERT_NE(Held(object), nullptr);
  CFStringRef name = CFStringCreateWithCString(nullptr, "qvx-picture", kCFStringEncodingUTF8);
  objc::send<BOOL>(Held(object), objc::sel<"setName:">(),
                   static_cast<id>(const_cast<void *>(static_cast<const void *>(name))));
  CFRelease(name);
  host::Object found = host().call_shared<host::Object>(
      "NSImageQVX", "imageNamed(name as string) as NSImageQVX", host::String::utf8("qvx-picture"));
  ASSERT_TRUE(found);
  EXPECT_NE(found.get(), object.get());
  EXPECT_EQ(Held(found), Held(object));
}

}  // namespace
}  // namespace qvxtest
