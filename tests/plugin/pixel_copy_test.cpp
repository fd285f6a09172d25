// The pixel loops between pictures and bitmaps, on every byte pair and every row shape.
#include <gtest/gtest.h>

#include <vector>

#include "picture/pixel_copy.h"

namespace {

// A picture whose pixel (x, y) has colour bytes x, x ^ 0x55, 255 - x and unused alpha y, with
// rows padded past 4 × width.
struct TestPicture {
  int32_t width, height, row_bytes;
  std::vector<uint8_t> bytes;
  TestPicture(int32_t w, int32_t h) : width(w), height(h), row_bytes(4 * w + 12) {
    // Row padding and the 16 bytes after the last row hold 0xEE, so a loop that strays out of the
    // pixels picks up bytes that do not follow the colour pattern.
    bytes.assign(size_t(row_bytes) * h + 16, 0xEE);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Rows advance by row_bytes, not by 4 * w: with a width of 3 a row takes 24 bytes, so
        // pixel (1, 2) begins at byte 2 * 24 + 4 = 52.
        uint8_t *p = &bytes[size_t(y) * row_bytes + 4 * x];
        p[0] = uint8_t(y);
        p[1] = uint8_t(x);
        p[2] = uint8_t(x ^ 0x55);
        p[3] = uint8_t(255 - x);
      }
    }
  }
  // The result only borrows the vector's storage, so the picture must outlive it and its bytes
  // must not be resized meanwhile.
  PixelRows rows() const { return {bytes.data(), row_bytes}; }
};

TEST(PixelCopy, DivisionBy255IsExactForEveryProduct) {
  // The two loops reach each product of two bytes, up to 255 * 255 = 65025, which is the whole
  // input range the pixel loops need from DivideBy255.
  for (uint32_t c = 0; c < 256; ++c) {
    for (uint32_t a = 0; a < 256; ++a) ASSERT_EQ(DivideBy255(c * a), c * a / 255) << c << " " << a;
  }
}

TEST(PixelCopy, MaskedCopyPremultipliesEveryColourByEveryAlpha) {
  // Colours 0..255 across, mask red bytes 255..0 down: every (colour, alpha) pair once.
  TestPicture picture(256, 256);
  TestPicture mask(256, 256);
  for (int32_t y = 0; y < 256; ++y) {
    // Only the red byte is replaced. The copy takes alpha as 255 - red, so row y ends with alpha
    // y: red 255 in row 0 gives alpha 0, and red 0 in row 255 leaves the colours unchanged.
    for (int32_t x = 0; x < 256; ++x)
      mask.bytes[size_t(y) * mask.row_bytes + 4 * x + 1] = uint8_t(255 - y);
  }
  for (int32_t step : {4, 5}) {  // the vector loop and the general one
    SCOPED_TRACE(step);
    int32_t out_row_bytes = 256 * step + 8;
    std::vector<uint8_t> out(size_t(out_row_bytes) * 256 + 16);
    CopyMaskedRows(picture.rows(), mask.rows(), out.data(), out_row_bytes, step, 256, 256);
    for (int32_t y = 0; y < 256; ++y) {
      for (int32_t x = 0; x < 256; ++x) {
        const uint8_t *d = &out[size_t(y) * out_row_bytes + size_t(x) * step];
        uint32_t a = uint32_t(y);
        // The quotient is truncated, not rounded: colour 200 under alpha 128 is 25600 / 255 =
        // 100.39, so 100 is expected.
        ASSERT_EQ(d[0], x * a / 255) << x << "," << y;
        ASSERT_EQ(d[1], (x ^ 0x55) * a / 255) << x << "," << y;
        ASSERT_EQ(d[2], (255 - x) * a / 255) << x << "," << y;
        ASSERT_EQ(d[3], a);
      }
    }
  }
}

TEST(PixelCopy, MaskedCopyOfEveryWidthEndsItsRowsExactly) {
  // Widths around the eight pixels of the vector loop; rows that start off 16-byte boundaries.
  for (int32_t width : {1, 3, 7, 8, 9, 15, 16, 17, 23}) {
    for (int32_t step : {4, 5}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " step " << step);
      TestPicture picture(width, 3);
      TestPicture mask(width, 3);
      for (int32_t y = 0; y < 3; ++y) {
        // The cast wraps at 256, which gives neighbouring pixels unrelated mask values: in row 0,
        // x = 7 makes 259, stored as 3, so the expected alpha is 252.
        for (int32_t x = 0; x < width; ++x)
          mask.bytes[size_t(y) * mask.row_bytes + 4 * x + 1] = uint8_t(37 * x + 90 * y);
      }
      int32_t out_row_bytes = width * step + 4;
      // The buffer holds exactly three rows with nothing to spare, and is filled with 0xAA so that
      // bytes the copy leaves alone can be recognised afterwards.
      std::vector<uint8_t> out(size_t(out_row_bytes) * 3, 0xAA);
      CopyMaskedRows(picture.rows(), mask.rows(), out.data(), out_row_bytes, step, width, 3);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t *d = &out[size_t(y) * out_row_bytes + size_t(x) * step];
          uint32_t a = 255u - uint8_t(37 * x + 90 * y);
          EXPECT_EQ(d[0], x * a / 255) << x << "," << y;
          EXPECT_EQ(d[1], (x ^ 0x55) * a / 255) << x << "," << y;
          EXPECT_EQ(d[2], (255 - x) * a / 255) << x << "," << y;
          EXPECT_EQ(d[3], a) << x << "," << y;
        }
        for (int32_t i = width * step; i < out_row_bytes; ++i) {
          EXPECT_EQ(out[size_t(y) * out_row_bytes + i], 0xAA)
              << "padding byte " << i << " of row " << y;
        }
      }
    }
  }
}

TEST(PixelCopy, ColourCopyTakesBytesOneToThreeForEveryStepAndWidth) {
  for (int32_t width : {1, 3, 4, 5, 17}) {
    // Step 3 packs colours with no fourth byte, so a loop that writes four bytes per pixel would
    // overwrite the next pixel or the padding.
    for (int32_t step : {3, 4, 6}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " step " << step);
      TestPicture picture(width, 3);
      // Five padding bytes follow the pixels. With width 3 and step 4 the pixels fill bytes 0 to
      // 11 of a 17-byte row, and byte 16 is the one compared below.
      int32_t out_row_bytes = width * step + 5;
      std::vector<uint8_t> out(size_t(out_row_bytes) * 3, 0xAA);
      CopyColourRows(picture.rows(), out.data(), out_row_bytes, step, width, 3);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t *d = &out[size_t(y) * out_row_bytes + size_t(x) * step];
          EXPECT_EQ(d[0], x);
          EXPECT_EQ(d[1], x ^ 0x55);
          EXPECT_EQ(d[2], 255 - x);
        }
        // Padding at the row's end is not written.
        EXPECT_EQ(out[size_t(y) * out_row_bytes + size_t(width) * step + 4], 0xAA);
      }
    }
  }
}

TEST(PixelCopy, MaskFromAlphaForEveryAlphaAndWidth) {
  for (int32_t width : {1, 4, 7, 256}) {
    TestPicture picture(width, 256);  // alpha is the row number
    int32_t out_row_bytes = 4 * width + 16;
    std::vector<uint8_t> out(size_t(out_row_bytes) * 256);
    MaskRowsFromAlpha(picture.rows(), out.data(), out_row_bytes, width, 256);
    for (int32_t y = 0; y < 256; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t *d = &out[size_t(y) * out_row_bytes + 4 * x];
        ASSERT_EQ(d[0], 0);
        // A mask stores the inverse of alpha in all three colour bytes: row 0 gives 255 and row
        // 255 gives 0. CopyMaskedRows inverts red again, so alpha 40 becomes 215 and then 40.
        for (int i = 1; i < 4; ++i) ASSERT_EQ(d[i], 255 - y) << width << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
