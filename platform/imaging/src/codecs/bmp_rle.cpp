// BMP run-length decoding. A code pair is either a run (count, value) or an escape (0, n):
// end of line, end of bitmap, a delta move, or n literal pixels padded to a 16-bit boundary.
#include "codecs/bmp_pixels.hpp"

namespace imaging::codec {

namespace {

enum : std::uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

struct RleCursor {
  const ByteReader &file;
  const BmpLayout &layout;
  Bitmap &bitmap;
  std::uint64_t at;
  std::int64_t x = 0;
  std::int64_t y = 0;  // stored row, 0 = first in the file

  bool done() const { return y >= layout.height; }

  void put(unsigned index) {
    if (x < layout.width && !done()) {
      put_colour(bitmap, row_for(bitmap, layout, y), std::int32_t(x), layout.colour(index));
    }
    ++x;
  }
};

// The n-th pixel of a run or literal: RLE4 alternates the high and the low nibble.
unsigned nibble_or_byte(bool rle4, std::uint8_t value, unsigned n) {
  if (!rle4) return value;
  return n % 2 == 0 ? value >> 4 : value & 0x0f;
}

Result<> literal(RleCursor &c, unsigned count, bool rle4) {
  const std::uint64_t bytes = rle4 ? (count + 1) / 2 : count;
  const std::uint64_t padded = (bytes + 1) & ~std::uint64_t(1);
  Result<const std::uint8_t *> data = c.file.bytes(c.at, padded, "RLE data");
  if (!data) return data.error();
  for (unsigned n = 0; n < count; ++n) c.put(nibble_or_byte(rle4, (*data)[rle4 ? n / 2 : n], n));
  c.at += padded;
  return {};
}

// One code pair: true at the end-of-bitmap code; an error when the data ends in the middle of
// a pair.
Result<bool> step(RleCursor &c, bool rle4) {
  Result<const std::uint8_t *> pair = c.file.bytes(c.at, 2, "RLE data");
  if (!pair) return pair.error();
  const std::uint8_t count = (*pair)[0];
  const std::uint8_t value = (*pair)[1];
  c.at += 2;
  if (count > 0) {
    for (unsigned n = 0; n < count; ++n) c.put(nibble_or_byte(rle4, value, n));
    return false;
  }
  switch (value) {
    case kEndOfLine:
      c.x = 0;
      ++c.y;
      return false;
    case kEndOfBitmap:
      return true;
    case kDelta: {
      Result<const std::uint8_t *> move = c.file.bytes(c.at, 2, "RLE data");
      if (!move) return move.error();
      c.x += (*move)[0];
      c.y += (*move)[1];
      c.at += 2;
      return false;
    }
    default:
      if (Result<> r = literal(c, value, rle4); !r) return r.error();
      return false;
  }
}

}  // namespace

Result<> decode_bmp_rle(const ByteReader &file, const BmpLayout &layout, Bitmap &bitmap) {
  // Pixels the codes never reach (after a delta or an early end of line) take entry 0.
  for (std::int64_t y = 0; y < layout.height; ++y) {
    std::uint8_t *row = row_for(bitmap, layout, y);
    for (std::int32_t x = 0; x < layout.width; ++x) put_colour(bitmap, row, x, layout.colour(0));
  }
  const bool rle4 = layout.encoding == BmpEncoding::Rle4;
  RleCursor cursor{file, layout, bitmap, layout.pixel_offset};
  while (!cursor.done()) {
    Result<bool> finished = step(cursor, rle4);
    if (!finished) return finished.error();
    if (*finished) break;
  }
  return {};
}

}  // namespace imaging::codec
