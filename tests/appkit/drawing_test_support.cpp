/*
 * Builds test images from known pixels, draws into them through Objective-C messages and reads the
 * results back as plain bytes. Bitmaps start in FilledBitmap, become images in NewImageOf, and
 * return through CachedPixels for what lockFocus drew or TiffPixels for what was encoded. The
 * colour and interpolation helpers act on the thread's current context, so they belong between
 * LockFocus and UnlockFocus or after a context has been made current. Canvas instead gives Core
 * Graphics memory that the test owns, where single pixels can be checked directly.
 */
#include "drawing_test_support.hpp"

#include <gtest/gtest.h>

#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"

namespace drawing_test {

// Lets GoogleTest print both pixels when a comparison of two Rgba values fails.
std::ostream &operator<<(std::ostream &out, const Rgba &p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

imaging::Bitmap FilledBitmap(std::int32_t width, std::int32_t height, Rgba pixel) {
  imaging::Bitmap bitmap;
  EXPECT_TRUE(imaging::allocate(bitmap, width, height, 8, 4, true, imaging::ColorModel::RGB));
  // Pixels are reached through row(y), so nothing here assumes that rows follow each other without
  // padding.
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t *p = bitmap.row(y) + 4 * x;
      // The casts keep the low eight bits, so the components have to be within 0..255; 256 would
      // be stored as 0.
      p[0] = std::uint8_t(pixel.r), p[1] = std::uint8_t(pixel.g), p[2] = std::uint8_t(pixel.b);
      p[3] = std::uint8_t(pixel.a);
    }
  }
  return bitmap;
}

imaging::Bitmap PositionBitmap(std::int32_t width, std::int32_t height) {
  imaging::Bitmap bitmap = FilledBitmap(width, height, {0, 0, 100, 255});
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // The product is cut to a byte: column 6 gives 240, column 7 gives 280 - 256 = 24. Values
      // first repeat at 32, where 40 * 32 is a multiple of 256, so positions stay distinct up to
      // 32 columns and 32 rows.
      bitmap.row(y)[4 * x] = std::uint8_t(40 * x);
      bitmap.row(y)[4 * x + 1] = std::uint8_t(40 * y);
    }
  }
  return bitmap;
}

imaging::Bitmap Checkerboard(std::int32_t width, std::int32_t height) {
  imaging::Bitmap bitmap = FilledBitmap(width, height, {0, 0, 0, 255});
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // Pixels with an even x + y stay black, so (0, 0) is black and (1, 0) white. Alpha is
      // already 255 from the fill, and the loop below changes just the three colours.
      if ((x + y) % 2 == 0) continue;
      for (int c = 0; c < 3; ++c) bitmap.row(y)[4 * x + c] = 255;
    }
  }
  return bitmap;
}

Rgba PixelAt(const imaging::Bitmap &bitmap, std::int32_t x, std::int32_t y) {
  const std::uint8_t *p = bitmap.row(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// The image's size equals the bitmap's pixel counts, so one unit of the image is one pixel.
id NewImageOf(const imaging::Bitmap &bitmap) {
  id rep = appkit::NewBitmapRepresentation(bitmap);
  id image = NewSizedImage(float(bitmap.width), float(bitmap.height));
  objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
  // Drops this function's own reference; the image keeps the representation it was given.
  objc_release(rep);
  return image;
}

id NewSizedImage(float width, float height) {
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  // The result of the initializer is returned, not the allocated pointer, because an init method
  // may return another object or nil.
  return objc::send<id>(image, objc::sel<"initWithSize:">(), NSMakeSize(width, height));
}

void SetFillColor(float red, float green, float blue, float alpha) {
  id color = objc::send<id>(objc::cls<"NSColor">(),
                            objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(), red, green,
                            blue, alpha);
  objc::send<void>(color, objc::sel<"set">());
}

id CurrentContext() {
  return objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
}
void SetCurrentInterpolation(unsigned interpolation) {
  objc::send<void>(CurrentContext(), objc::sel<"setImageInterpolation:">(), interpolation);
}

void LockFocus(id image) { objc::send<void>(image, objc::sel<"lockFocus">()); }
void UnlockFocus(id image) { objc::send<void>(image, objc::sel<"unlockFocus">()); }

// The colour is set after LockFocus because -set acts on the context that is current at that
// moment; set earlier, it would not reach the image's own context.
void FillImage(id image, float red, float green, float blue, float alpha) {
  NSSize size = objc::send<NSSize>(image, objc::sel<"size">());
  LockFocus(image);
  SetFillColor(red, green, blue, alpha);
  NSRectFill(NSMakeRect(0, 0, size.width, size.height));
  UnlockFocus(image);
}

void DrawImage(id image, NSRect destination, NSRect source, int operation, float fraction) {
  objc::send<void>(image, objc::sel<"drawInRect:fromRect:operation:fraction:">(), destination,
                   source, operation, fraction);
}

// Returns the first match without retaining it, so the pointer is good for as long as the image
// keeps that representation.
id CacheOf(id image) {
  for (id rep : appkit_test::RepresentationsOf(image)) {
    if (objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), objc::cls<"NSCachedImageRep">())) {
      return rep;
    }
  }
  return nullptr;
}

imaging::Bitmap CachedPixels(id image) {
  imaging::Bitmap pixels;
  id cache = CacheOf(image);
  // EXPECT is used because ASSERT cannot return from a function that yields a value. With no cache
  // the failure is recorded and an empty bitmap goes back, so callers should check its size before
  // reading pixels.
  EXPECT_NE(cache, nullptr);
  if (cache != nullptr) {
    EXPECT_TRUE(appkit::RepresentationPixels(cache, pixels));
  }
  return pixels;
}

imaging::Bitmap TiffPixels(id image) {
  id tiff = objc::send<id>(image, objc::sel<"TIFFRepresentation">());
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(), tiff);
  imaging::Bitmap pixels;
  EXPECT_NE(rep, nullptr);
  if (rep != nullptr) {
    EXPECT_TRUE(appkit::RepresentationPixels(rep, pixels));
  }
  return pixels;
}

// Copies the bytes, so the vector stays valid after the data object is gone.
std::vector<std::uint8_t> BytesOf(id data) {
  auto *bytes =
      static_cast<const std::uint8_t *>(objc::send<const void *>(data, objc::sel<"bytes">()));
  return {bytes, bytes + objc::send<unsigned>(data, objc::sel<"length">())};
}

#if QVX_APPKIT_COREGRAPHICS
// One 32-bit word per pixel and rows of width * 4 bytes, without padding. The vector starts
// zeroed, so untouched pixels read as (0, 0, 0, 0). It must not be resized later, since the
// context draws straight into it.
Canvas::Canvas(int width, int height) : width_(width), memory_(std::size_t(width) * height) {
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  context_ = CGBitmapContextCreate(memory_.data(), width, height, 8, width * 4, rgb,
                                   kCGImageAlphaPremultipliedFirst);
  // The context holds its own reference to the colour space.
  CGColorSpaceRelease(rgb);
  EXPECT_NE(context_, nullptr);
}

// Gives up the canvas's reference to the context. A graphics context made over it may keep it
// alive longer, but the pixel memory goes with the canvas, so nothing may be drawn after this.
Canvas::~Canvas() { CGContextRelease(context_); }

Rgba Canvas::ArgbAt(int x, int y) const {
  // Row 0 is the top of the picture. In a canvas 3 wide, (1, 3) is word 3 * 3 + 1 = 10. Reading
  // bytes instead of the word keeps the A, R, G, B order independent of the host's byte order.
  auto *p = reinterpret_cast<const std::uint8_t *>(&memory_[std::size_t(y) * width_ + x]);
  return {p[1], p[2], p[3], p[0]};
}
#endif

}  // namespace drawing_test
