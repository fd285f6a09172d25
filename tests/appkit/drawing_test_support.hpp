// Helpers shared by the AppKit drawing and encoding tests: images made of given pixels, the
// messages of a lockFocus session spelled short, the premultiplied pixels an image's lockFocus
// cache holds, and (when Core Graphics is built) a bitmap context over memory of the test's own.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "AppKit/AppKit.h"
#include "imaging/bitmap.hpp"
#include "objc/send.hpp"

#if QVX_APPKIT_COREGRAPHICS
#include "CoreGraphics/CoreGraphics.h"
#endif

namespace drawing_test {

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Rgba &p);

// An 8-bit RGBA bitmap (straight alpha) filled with one pixel.
imaging::Bitmap FilledBitmap(std::int32_t width, std::int32_t height, Rgba pixel);
// An opaque bitmap whose pixel (x, y) is (40x, 40y, 100, 255): every pixel tells where it is.
imaging::Bitmap PositionBitmap(std::int32_t width, std::int32_t height);
// An opaque black and white checkerboard of one-pixel squares.
imaging::Bitmap Checkerboard(std::int32_t width, std::int32_t height);
Rgba PixelAt(const imaging::Bitmap &bitmap, std::int32_t x, std::int32_t y);  // 8-bit RGBA

// A new image (+1) of the bitmap's size holding one bitmap representation of it.
id NewImageOf(const imaging::Bitmap &bitmap);
// A new image (+1) of that size with no representation.
id NewSizedImage(float width, float height);

void SetFillColor(float red, float green, float blue, float alpha);
// The current NSGraphicsContext (nil when none is), and its interpolation set.
id CurrentContext();
void SetCurrentInterpolation(unsigned interpolation);
void LockFocus(id image);
void UnlockFocus(id image);
// [NSColor colorWith...] set, then NSRectFill of the whole image, inside a lockFocus session.
void FillImage(id image, float red, float green, float blue, float alpha);
void DrawImage(id image, NSRect destination, NSRect source, int operation, float fraction);

// The image's NSCachedImageRep, or nil; its pixels (8-bit RGBA, premultiplied as drawn).
id CacheOf(id image);
imaging::Bitmap CachedPixels(id image);
// The pixels of the image's first representation decoded back from its TIFF data.
imaging::Bitmap TiffPixels(id image);

std::vector<std::uint8_t> BytesOf(id data);

#if QVX_APPKIT_COREGRAPHICS
// A bitmap context over the test's memory, A, R, G, B premultiplied; released with the canvas.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;
  CGContextRef context() const { return context_; }
  Rgba ArgbAt(int x, int y) const;  // memory order A, R, G, B read back as (r, g, b, a)

 private:
  int width_;
  std::vector<std::uint32_t> memory_;
  CGContextRef context_ = nullptr;
};
#endif

}  // namespace drawing_test
