// A bitmap representation read from TIFF data that already holds its rows (a drawing's TIFF
// data) reads the data's own bytes, without a decoded copy, and nobody can tell: whatever
// writes to its pixels gets a copy of its own first, the data and every other representation
// read from it keep theirs, and the pixels outlive the data's last other owner.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "AppKit/AppKit.h"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "imaging/pixel_memory.hpp"
#include "objc/send.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using BitmapSharingTest = LeakCheckedTest;

constexpr int kWidth = 64, kHeight = 48;
constexpr std::size_t kPixelBytes = std::size_t(kWidth) * kHeight * 4;

// The TIFF data (autoreleased) of an image drawn with lockFocus: every pixel tells where it is.
id DrawingTiff() {
  id source = drawing_test::NewImageOf(drawing_test::PositionBitmap(kWidth, kHeight));
  id canvas = drawing_test::NewSizedImage(kWidth, kHeight);
  drawing_test::LockFocus(canvas);
  drawing_test::DrawImage(source, NSMakeRect(0, 0, kWidth, kHeight), NSZeroRect, 2, 1.0f);
  drawing_test::UnlockFocus(canvas);
  id tiff = objc::send<id>(canvas, objc::sel<"TIFFRepresentation">());
  objc_release(canvas);
  objc_release(source);
  return tiff;
}

// The three ways to read a representation from data; each answers it autoreleased.
struct Reader {
  const char *name;
  std::function<id(id data)> read;
};
const Reader kReaders[] = {
    {"+imageRepWithData:",
     [](id data) {
       return objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                             data);
     }},
    {"+imageRepsWithData:",
     [](id data) {
       id reps =
           objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepsWithData:">(), data);
       return objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
     }},
    {"-initWithData:",
     [](id data) {
       id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
       return objc_autorelease(objc::send<id>(rep, objc::sel<"initWithData:">(), data));
     }},
};

// Every way a caller gets at pixels to write them: the first byte written through it.
struct Writer {
  const char *name;
  std::function<std::uint8_t *(id rep)> pixels;
};
const Writer kWriters[] = {
    {"-bitmapData",
     [](id rep) { return objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()); }},
    {"-getBitmapDataPlanes:",
     [](id rep) {
       std::uint8_t *planes[5] = {};
       objc::send<void>(rep, objc::sel<"getBitmapDataPlanes:">(), planes);
       return planes[0];
     }},
};

// The representation's pixels as its own TIFF data gives them.
Bytes PixelsOf(id rep) {
  Bytes tiff = drawing_test::BytesOf(objc::send<id>(rep, objc::sel<"TIFFRepresentation">()));
  imaging::Decoded decoded;
  EXPECT_TRUE(imaging::decode(tiff.data(), tiff.size(), {}, decoded));
  const imaging::Bitmap &page = decoded.pages.front();
  return Bytes(page.pixels.get(), page.pixels.get() + page.byte_size());
}

std::size_t HeldPixelBytes() { return imaging::pixel_memory_use().held; }

TEST_F(BitmapSharingTest, ReadingTakesNoPixelMemoryAndWritersGetTheirOwnCopy) {
  for (const Reader &reader : kReaders) {
    for (const Writer &writer : kWriters) {
      SCOPED_TRACE(std::string(reader.name) + ", then " + writer.name);
      void *pool = objc_autoreleasePoolPush();
      id tiff = DrawingTiff();
      const Bytes tiff_before = drawing_test::BytesOf(tiff);
      const std::size_t held = HeldPixelBytes();
      id written = reader.read(tiff);
      id other = reader.read(tiff);
      ASSERT_NE(written, nullptr);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(HeldPixelBytes(), held) << "the pixels are the data's";
      const Bytes original = PixelsOf(other);
      ASSERT_EQ(original.size(), kPixelBytes);

      std::uint8_t *pixels = writer.pixels(written);
      ASSERT_NE(pixels, nullptr);
      EXPECT_GE(HeldPixelBytes(), held + kPixelBytes) << "a copy for the writer";
      pixels[0] = std::uint8_t(~pixels[0]);
      pixels[kPixelBytes - 1] = 1;
      // The writer's pointer stays its own: no second copy, the write is there.
      EXPECT_EQ(writer.pixels(written), pixels);
      EXPECT_EQ(PixelsOf(written)[0], std::uint8_t(~original[0]));
      // Nothing else saw the write.
      EXPECT_EQ(drawing_test::BytesOf(tiff), tiff_before);
      EXPECT_EQ(PixelsOf(other), original);
      EXPECT_EQ(PixelsOf(reader.read(tiff)), original);
      objc_autoreleasePoolPop(pool);
    }
  }
}

TEST_F(BitmapSharingTest, DrawingOverAnImageOfTheSharedBitmapLeavesItAndTheDataAlone) {
  id tiff = DrawingTiff();
  const Bytes tiff_before = drawing_test::BytesOf(tiff);
  id rep = kReaders[0].read(tiff);
  const Bytes original = PixelsOf(rep);
  id image = drawing_test::NewSizedImage(kWidth, kHeight);
  objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
  drawing_test::FillImage(image, 1, 0, 0, 1);
  EXPECT_EQ(drawing_test::CachedPixels(image).row(0)[0], 255);
  EXPECT_EQ(PixelsOf(rep), original);
  EXPECT_EQ(drawing_test::BytesOf(tiff), tiff_before);
  objc_release(image);
}

TEST_F(BitmapSharingTest, ThePixelsOutliveEveryOtherOwnerOfTheData) {
  id rep = nullptr;
  Bytes original;
  void *pool = objc_autoreleasePoolPush();
  id tiff = DrawingTiff();
  rep = objc_retain(kReaders[0].read(tiff));
  original = PixelsOf(rep);
  objc_autoreleasePoolPop(pool);  // the data's last reference but the pixels'
  EXPECT_EQ(PixelsOf(rep), original);
  std::uint8_t *pixels = kWriters[0].pixels(rep);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(std::memcmp(pixels, original.data(), original.size()), 0);
  objc_release(rep);
}

// Data over a caller's bytes that it keeps (no copy, not freed with the data): the caller may
// change or free them once it is done with the data, so the representation holds a copy.
TEST_F(BitmapSharingTest, DataOverTheCallersOwnBytesIsCopied) {
  for (const Reader &reader : kReaders) {
    SCOPED_TRACE(reader.name);
    Bytes callers = drawing_test::BytesOf(DrawingTiff());
    id rep = nullptr;
    Bytes original;
    {
      void *pool = objc_autoreleasePoolPush();
      id data = objc::send<id>(
          objc::cls<"NSData">(), objc::sel<"dataWithBytesNoCopy:length:freeWhenDone:">(),
          static_cast<void *>(callers.data()), unsigned(callers.size()), BOOL{NO});
      rep = objc_retain(reader.read(data));
      ASSERT_NE(rep, nullptr);
      original = PixelsOf(rep);
      objc_autoreleasePoolPop(pool);
    }
    std::fill(callers.begin(), callers.end(), std::uint8_t(0xA5));
    callers = Bytes();
    EXPECT_EQ(PixelsOf(rep), original);
    objc_release(rep);
  }
}

// When the writer's copy cannot be had, the writer gets nil, and a later call copies.
TEST_F(BitmapSharingTest, AWriterWithoutMemoryGetsNilAndIsServedLater) {
  id rep = kReaders[0].read(DrawingTiff());
  for (const Writer &writer : kWriters) {
    SCOPED_TRACE(writer.name);
    qvx_fault_arm("appkit.bitmap.alloc", 1, 1);
    EXPECT_EQ(writer.pixels(rep), nullptr);
    qvx_fault_disarm_all();
  }
  EXPECT_NE(kWriters[0].pixels(rep), nullptr);
}

}  // namespace
