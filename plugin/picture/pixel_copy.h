// The pixel loops between host pictures and Cocoa bitmaps: one pass over locked memory, integer
// arithmetic only, no call or allocation per pixel or row.
#pragma once

#include <cstdint>

// Exact floor(x / 255) for 0 <= x <= 255 * 255, as a multiply-and-shift.
inline uint32_t DivideBy255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

struct PixelRows {
  const uint8_t *base;
  int32_t row_bytes;
};

// Picture pixels (A, R, G, B) to colour samples R, G, B, `step` bytes a pixel.
void CopyColourRows(PixelRows picture, uint8_t *out, int32_t out_row_bytes, int32_t step,
                    int32_t width, int32_t height);
// Mask pixels from 32-bit pixels: byte 0 zero, bytes 1 to 3 255 minus the pixel's alpha.
void MaskRowsFromAlpha(PixelRows pixels, uint8_t *out, int32_t out_row_bytes, int32_t width,
                       int32_t height);
// The same with alpha 255 minus the mask's red byte, colour premultiplied by it.
void CopyMaskedRows(PixelRows picture, PixelRows mask, uint8_t *out, int32_t out_row_bytes,
                    int32_t step, int32_t width, int32_t height);
