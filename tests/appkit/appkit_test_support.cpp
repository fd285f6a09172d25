/*
 * Makes the inputs that the AppKit tests hand to Cocoa objects and turns the answers back into C++
 * values. Image bytes pass through a chain: a patterned bitmap is filled, encoded in a file
 * format, and can then be wrapped in an NSData as the argument of an image's init message. The
 * pasteboard fixture puts its own clearing outside the counting done by its base class.
 */
#include "appkit_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "objc/debug.hpp"

namespace appkit_test {

id DataOf(const std::vector<std::uint8_t> &bytes) {
  return objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                        static_cast<const void *>(bytes.data()), unsigned(bytes.size()));
}

// Coordinates are cut to eight bits, so the pattern repeats every 256 pixels: x = 300 is stored as
// 44.
imaging::Bitmap TestBitmap(std::int32_t width, std::int32_t height, double dpi) {
  imaging::Bitmap bitmap;
  EXPECT_TRUE(imaging::allocate(bitmap, width, height, 8, 4, true, imaging::ColorModel::RGB));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t *p = bitmap.row(y) + 4 * x;
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y);
      p[2] = 7;
      p[3] = 255;
    }
  }
  bitmap.dpi_x = bitmap.dpi_y = dpi;
  return bitmap;
}

std::vector<std::uint8_t> Encoded(imaging::Format format, const imaging::Bitmap &bitmap) {
  imaging::EncodedBytes out;
  imaging::Error error;
  // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function that
  // returns a value; after a failure the caller still receives whatever out holds.
  EXPECT_TRUE(imaging::encode(format, bitmap, {}, out, &error)) << error.message;
  return {out.begin(), out.end()};
}

std::vector<std::uint8_t> PngBytes(std::int32_t width, std::int32_t height, double dpi) {
  return Encoded(imaging::Format::PNG, TestBitmap(width, height, dpi));
}

id NewImageWith(SEL init, id argument) {
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  // The answer of init is returned, not that of alloc, since an initialiser may replace the object
  // or give nil.
  return objc::send<id>(image, init, argument);
}

std::vector<id> RepresentationsOf(id image) {
  id list = objc::send<id>(image, objc::sel<"representations">());
  std::vector<id> reps;
  for (unsigned n = objc::send<unsigned>(list, objc::sel<"count">()), k = 0; k < n; ++k) {
    reps.push_back(objc::send<id>(list, objc::sel<"objectAtIndex:">(), k));
  }
  return reps;
}

NSSize SizeOf(id object) { return objc::send<NSSize>(object, objc::sel<"size">()); }
int PixelsWide(id rep) { return objc::send<int>(rep, objc::sel<"pixelsWide">()); }
int PixelsHigh(id rep) { return objc::send<int>(rep, objc::sel<"pixelsHigh">()); }

std::string TextOf(id string) {
  if (string == nullptr) return "<nil>";
  // CoreFoundation may have no direct UTF-8 pointer even for a valid string, so that case gets a
  // text different from nil's.
  const char *text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
  return text != nullptr ? text : "<no text>";
}

std::size_t LiveImages() { return objc::live_count(objc::cls<"NSImage">()); }

}  // namespace appkit_test

void PasteboardTest::SetUp() {
  pasteboard_ = objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">());
  ASSERT_NE(pasteboard_, nullptr);
  // Contents left from earlier would enter the starting counts, and releasing them during the test
  // could then hide a leak.
  objc::send<int>(pasteboard_, objc::sel<"clearContents">());
  LeakCheckedTest::SetUp();
}

void PasteboardTest::TearDown() {
  // Clearing comes before the base class's check, which would otherwise count what the test left
  // on the pasteboard.
  objc::send<int>(pasteboard_, objc::sel<"clearContents">());
  LeakCheckedTest::TearDown();
}
