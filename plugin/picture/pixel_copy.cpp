#include "picture/pixel_copy.h"

namespace {

template <int Step>
void CopyColourRow(const uint8_t *s, uint8_t *d, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
    s += 4;
    d += Step;
  }
}

void CopyColourRowAnyStep(const uint8_t *s, uint8_t *d, int32_t width, int32_t step) {
  for (int32_t x = 0; x < width; ++x) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = s[3];
    s += 4;
    d += step;
  }
}

// Four bytes a pixel both ways: word operations the compiler vectorises for SSE2.
void CopyMaskedRow4(const uint8_t *s, const uint8_t *m, uint8_t *d, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    uint32_t a = 255u - m[4 * x + 1];
    uint32_t r = DivideBy255(s[4 * x + 1] * a);
    uint32_t g = DivideBy255(s[4 * x + 2] * a);
    uint32_t b = DivideBy255(s[4 * x + 3] * a);
    d[4 * x + 0] = static_cast<uint8_t>(r);
    d[4 * x + 1] = static_cast<uint8_t>(g);
    d[4 * x + 2] = static_cast<uint8_t>(b);
    d[4 * x + 3] = static_cast<uint8_t>(a);
  }
}

void CopyMaskedRowAnyStep(const uint8_t *s, const uint8_t *m, uint8_t *d, int32_t width,
                          int32_t step) {
  for (int32_t x = 0; x < width; ++x) {
    uint32_t a = 255u - m[1];
    d[0] = static_cast<uint8_t>(DivideBy255(s[1] * a));
    d[1] = static_cast<uint8_t>(DivideBy255(s[2] * a));
    d[2] = static_cast<uint8_t>(DivideBy255(s[3] * a));
    d[3] = static_cast<uint8_t>(a);
    s += 4;
    m += 4;
    d += step;
  }
}

}  // namespace

void CopyColourRows(PixelRows picture, uint8_t *out, int32_t out_row_bytes, int32_t step,
                    int32_t width, int32_t height) {
  const uint8_t *row = picture.base;
  for (int32_t y = 0; y < height; ++y) {
    if (step == 3) {
      CopyColourRow<3>(row, out, width);
    } else if (step == 4) {
      CopyColourRow<4>(row, out, width);
    } else {
      CopyColourRowAnyStep(row, out, width, step);
    }
    row += picture.row_bytes;
    out += out_row_bytes;
  }
}

void CopyMaskedRows(PixelRows picture, PixelRows mask, uint8_t *out, int32_t out_row_bytes,
                    int32_t step, int32_t width, int32_t height) {
  const uint8_t *row = picture.base;
  const uint8_t *mask_row = mask.base;
  for (int32_t y = 0; y < height; ++y) {
    if (step == 4) {
      CopyMaskedRow4(row, mask_row, out, width);
    } else {
      CopyMaskedRowAnyStep(row, mask_row, out, width, step);
    }
    row += picture.row_bytes;
    mask_row += mask.row_bytes;
    out += out_row_bytes;
  }
}
