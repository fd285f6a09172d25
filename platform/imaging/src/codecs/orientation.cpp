#include "codecs/orientation.hpp"

#include <cstring>

namespace imaging::codec {

namespace {

struct Point {
  std::int32_t x, y;
};

// Where the stored pixel (x, y) of a w × h image lands in the upright image. Each code names
// where the stored first row and first column end up (2: first column on the right; 6: first
// row on the right, first column at the top; ...).
Point upright_position(int orientation, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      // A 3 x 2 image becomes 2 x 3: stored (0, 0) goes to (1, 0), and (2, 1) to (0, 2).
      return {h - 1 - y, x};
    case 7:
      return {h - 1 - y, w - 1 - x};
    case 8:
      return {y, w - 1 - x};
    default:
      return {x, y};
  }
}

// Bits count from the high end of a byte: bit 10 is mask 0x20 of byte 1. Zeros are written as well
// as ones, and neighbouring bits stay as they were.
void copy_bits(const std::uint8_t *from, std::int64_t from_bit, std::uint8_t *to,
               std::int64_t to_bit, int count) {
  for (int i = 0; i < count; ++i) {
    std::int64_t f = from_bit + i, t = to_bit + i;
    int bit = (from[f >> 3] >> (7 - (f & 7))) & 1;
    std::uint8_t mask = std::uint8_t(0x80 >> (t & 7));
    to[t >> 3] = bit ? (to[t >> 3] | mask) : (to[t >> 3] & ~mask);
  }
}

void move_pixels(const Bitmap &from, Bitmap &to, int orientation) {
  const int bpp = from.bits_per_pixel();
  const bool whole_bytes = bpp % 8 == 0;
  for (std::int32_t y = 0; y < from.height; ++y) {
    const std::uint8_t *source = from.row(y);
    for (std::int32_t x = 0; x < from.width; ++x) {
      Point p = upright_position(orientation, x, y, from.width, from.height);
      if (whole_bytes) {
        std::memcpy(to.row(p.y) + std::size_t(p.x) * (bpp / 8), source + std::size_t(x) * (bpp / 8),
                    bpp / 8);
      } else {
        copy_bits(source, std::int64_t(x) * bpp, to.row(p.y), std::int64_t(p.x) * bpp, bpp);
      }
    }
  }
}

}  // namespace

int inverse_orientation(int orientation) {
  if (orientation == 6) return 8;
  if (orientation == 8) return 6;
  return orientation;
}

bool orientation_swaps_axes(int orientation) { return orientation >= 5 && orientation <= 8; }

Result<> apply_orientation(Bitmap &bitmap, int orientation, LoadBudget &budget) {
  if (orientation < 2 || orientation > 8) return {};
  const bool swap = orientation_swaps_axes(orientation);
  Bitmap upright;
  budget.release(bitmap);  // the stored page goes as soon as its upright copy is made
  Result<> made = budget.allocate(upright, swap ? bitmap.height : bitmap.width,
                                  swap ? bitmap.width : bitmap.height, bitmap.bits_per_sample,
                                  bitmap.samples_per_pixel, bitmap.has_alpha, bitmap.model);
  if (!made) return made;
  move_pixels(bitmap, upright, orientation);
  upright.premultiplied = bitmap.premultiplied;
  upright.dpi_x = swap ? bitmap.dpi_y : bitmap.dpi_x;
  upright.dpi_y = swap ? bitmap.dpi_x : bitmap.dpi_y;
  bitmap = std::move(upright);
  return {};
}

}  // namespace imaging::codec
