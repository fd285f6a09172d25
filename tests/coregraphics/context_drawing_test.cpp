// Drawing into bitmap contexts: where a rectangle lands in memory (origin at the bottom left,
// first row in memory at the top), premultiplied A, R, G, B bytes, source-over filling,
// clearing, and rows padded past the pixels left alone.
#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "context_test_support.hpp"

namespace {

// Four pixels take 16 bytes, and the 8 left over in each row must survive every drawing call.
constexpr int kWidth = 4, kHeight = 3, kRowBytes = 24;  // 8 bytes of padding a row
// Unlike the bytes the fills and clears here write, so a stray write into the padding shows.
constexpr unsigned char kPadding = 0xEE;

// Caller memory with the padding marked, and a context drawing into it.
class Canvas {
 public:
  Canvas(CGColorSpaceRef space, CGBitmapInfo info = kCGImageAlphaPremultipliedFirst) {
    memory_.fill(0);
    // Marks the bytes after the last pixel of each row, 16 to 23, before a context can draw there.
    for (int y = 0; y < kHeight; ++y) std::memset(row(y) + 4 * kWidth, kPadding, 8);
    context_ = CGBitmapContextCreate(memory_.data(), kWidth, kHeight, 8, kRowBytes, space, info);
  }
  // The body runs before the members are destroyed, so the context is released while its memory
  // still exists.
  ~Canvas() { CGContextRelease(context_); }
  CGContextRef get() const { return context_; }
  unsigned char *row(int y) { return memory_.data() + y * kRowBytes; }
  unsigned char *pixel(int x, int y) { return row(y) + 4 * x; }
  bool padding_intact() {
    for (int y = 0; y < kHeight; ++y) {
      for (int i = 4 * kWidth; i < kRowBytes; ++i) {
        if (row(y)[i] != kPadding) return false;
      }
    }
    return true;
  }

 private:
  alignas(16) std::array<unsigned char, kRowBytes * kHeight> memory_;
  CGContextRef context_ = nullptr;
};

using Pixel = std::array<unsigned char, 4>;
// Copies the four bytes out in memory order, so tests can compare whole pixels and see byte order
// as stored.
Pixel at(Canvas &canvas, int x, int y) {
  Pixel p;
  std::memcpy(p.data(), canvas.pixel(x, y), 4);
  return p;
}

struct PlacementCase {
  const char *what;
  CGRect rect;
  // Rows count down from the top, so a pixel at height y is in row 2 - y: the origin's pixel is in
  // row 2.
  std::set<std::pair<int, int>> painted;  // (x, row in memory)
};

// The mirrored case starts at (3, 1) and reaches back 2 and down 1, covering x 1 to 3 and y 0 to
// 1, which is pixels 1 and 2 of the last row. The cut case reaches from -1 to 1 both ways, so only
// the pixel at the origin is left.
const PlacementCase kPlacements[] = {
    {"bottom-left pixel is the last row", CGRectMake(0, 0, 1, 1), {{0, 2}}},
    {"top row is the first in memory", CGRectMake(1, 2, 2, 1), {{1, 0}, {2, 0}}},
    {"negative size is mirrored", CGRectMake(3, 1, -2, -1), {{1, 2}, {2, 2}}},
    {"cut to the image", CGRectMake(-1, -1, 2, 2), {{0, 2}}},
    {"wholly outside", CGRectMake(5, 0, 2, 2), {}},
    {"empty", CGRectMake(1, 1, 0, 1), {}},
};

TEST_F(ContextTest, RectanglesLandWithTheOriginAtTheBottomLeft) {
  // In A, R, G, B order; a green of 0.5 is 127.5 of 255 and is stored as 128.
  const Pixel orange = {255, 255, 128, 0};
  for (const PlacementCase &c : kPlacements) {
    SCOPED_TRACE(c.what);
    // A new canvas for each case, so pixels painted by an earlier rectangle cannot count for this
    // one.
    Canvas canvas(rgb);
    ASSERT_NE(canvas.get(), nullptr);
    CGContextSetRGBFillColor(canvas.get(), 1, 0.5, 0, 1);
    CGContextFillRect(canvas.get(), c.rect);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Pixels outside the set must still be zero, so painting too much fails as well as
        // painting too little.
        Pixel expected = c.painted.count({x, y}) ? orange : Pixel{0, 0, 0, 0};
        EXPECT_EQ(at(canvas, x, y), expected) << "x " << x << ", row " << y;
      }
    }
    EXPECT_TRUE(canvas.padding_intact());
  }
}

TEST_F(ContextTest, FillsArePremultipliedAlphaFirstAndPaintSourceOver) {
  Canvas canvas(rgb);
  CGContextRef c = canvas.get();
  // Alpha 0.5 becomes 128, and blue is multiplied by it to 128 too, instead of staying 255.
  CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
  CGContextFillRect(c, CGRectMake(0, 0, 4, 3));
  EXPECT_EQ(at(canvas, 2, 1), (Pixel{128, 0, 0, 128})) << "half blue, premultiplied";
  CGContextSetRGBFillColor(c, 0, 1, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(at(canvas, 0, 2), (Pixel{255, 0, 255, 0})) << "opaque covers";
  // Half red over opaque green: red adds about 128, green keeps about half of 255, and alpha fills
  // up to 255 again. The tolerance of 1 allows for either way of rounding.
  CGContextSetRGBFillColor(c, 1, 0, 0, 0.5);
  CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
  Pixel blended = at(canvas, 0, 2);
  EXPECT_EQ(blended[0], 255);
  EXPECT_NEAR(blended[1], 128, 1);
  EXPECT_NEAR(blended[2], 127, 1) << "the green below shows through half";
  EXPECT_EQ(blended[3], 0);
  CGContextFlush(c);
  EXPECT_TRUE(canvas.padding_intact());
}

TEST_F(ContextTest, LittleEndianContextsStoreBlueFirst) {
  Canvas canvas(rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  CGContextSetRGBFillColor(canvas.get(), 1, 0.5, 0, 1);
  CGContextFillRect(canvas.get(), CGRectMake(0, 2, 1, 1));
  // As a 32-bit word the pixel is FF FF 80 00 from alpha to blue; with the lowest byte first,
  // memory holds 0, 128, 255, 255.
  EXPECT_EQ(at(canvas, 0, 0), (Pixel{0, 128, 255, 255}));
}

TEST_F(ContextTest, ClearRectMakesItsPixelsTransparent) {
  Canvas canvas(rgb);
  // No colour is set beforehand, so this paints with the context's initial fill colour.
  CGContextFillRect(canvas.get(), CGRectMake(0, 0, 4, 3));
  EXPECT_EQ(at(canvas, 3, 0), (Pixel{255, 0, 0, 0})) << "the fill starts opaque black";
  CGContextClearRect(canvas.get(), CGRectMake(1, 1, 2, 1));
  EXPECT_EQ(at(canvas, 1, 1), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(at(canvas, 2, 1), (Pixel{0, 0, 0, 0}));
  // The neighbour in the same row and the pixel in the row above must keep their black, which
  // shows that the clear stays within its rectangle.
  EXPECT_EQ(at(canvas, 3, 1), (Pixel{255, 0, 0, 0}));
  EXPECT_EQ(at(canvas, 1, 0), (Pixel{255, 0, 0, 0}));
  EXPECT_TRUE(canvas.padding_intact());
}

}  // namespace
