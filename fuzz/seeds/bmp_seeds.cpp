// BMP seeds: every information header (OS/2 1.x and 2.x, Windows 40, 52, 56, V4, V5), every
// compression (RGB at each bit count, RLE8 and RLE4 with each escape, bit fields and alpha bit
// fields with the masks inside and after the header, embedded JPEG and PNG), top-down rows,
// short palettes, and files cut short inside the masks and the pixels.
#include "seeds.hpp"

namespace seeds {

namespace {

enum : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlpha = 6
};

struct Bmp {
  std::uint32_t header = 40;
  std::int32_t width = 5;
  std::int32_t height = 3;  // negative: top-down rows
  int bits = 24;
  std::uint32_t compression = kRgb;
  std::vector<std::uint32_t> masks = {};  // those the header does not hold follow it
  int palette = 0;                        // entries stored
  std::uint32_t colours_used = 0;
  Bytes pixels = {};  // empty: rows made from the picture
};

int masks_inside(std::uint32_t header) { return header >= 56 ? 4 : header >= 52 ? 3 : 0; }

// Rows of palette indices or packed samples, bottom-up as stored, each padded to 4 bytes.
Bytes rows_for(const Bmp &b) {
  const int height = b.height < 0 ? -b.height : b.height;
  const std::size_t stride = (std::size_t(b.width) * b.bits + 31) / 32 * 4;
  Bytes rows(stride * std::size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = rows.data() + stride * std::size_t(y);
    for (int x = 0; x < b.width; ++x) {
      const std::uint32_t v = std::uint32_t(x * 37 + y * 91 + 11);
      const std::size_t bit = std::size_t(x) * b.bits;
      if (b.bits < 8) {
        const unsigned index =
            v % (b.palette > 0 ? unsigned(b.palette) : 2u) & ((1u << b.bits) - 1);
        row[bit / 8] |= std::uint8_t(index << (8 - b.bits - bit % 8));
      } else {
        for (int k = 0; k < b.bits / 8; ++k) row[bit / 8 + k] = std::uint8_t(v * (k + 3));
      }
    }
  }
  return rows;
}

Bytes bmp(const Bmp &b) {
  const bool core = b.header == 12;
  const int inside = masks_inside(b.header);
  const int after = b.masks.size() > std::size_t(inside) ? int(b.masks.size()) - inside : 0;
  const std::uint32_t entry = core ? 3 : 4;
  const std::uint32_t offset = 14 + b.header + 4 * std::uint32_t(after) + entry * b.palette;
  const Bytes pixels = b.pixels.empty() ? rows_for(b) : b.pixels;
  Bytes f = {'B', 'M'};
  put_le32(f, offset + std::uint32_t(pixels.size()));
  put_le32(f, 0);
  put_le32(f, offset);
  put_le32(f, b.header);
  if (core) {
    put_le16(f, std::uint32_t(b.width));
    put_le16(f, std::uint32_t(b.height));
    put_le16(f, 1);
    put_le16(f, std::uint32_t(b.bits));
  } else {
    put_le32(f, std::uint32_t(b.width));
    put_le32(f, std::uint32_t(b.height));
    put_le16(f, 1);
    put_le16(f, std::uint32_t(b.bits));
    if (b.header > 16) {
      put_le32(f, b.compression);
      put_le32(f, std::uint32_t(pixels.size()));
      put_le32(f, 2835);  // 72 dpi
      put_le32(f, 5669);  // 144 dpi
      put_le32(f, b.colours_used);
      put_le32(f, 0);
    }
    for (int k = 0; k < inside && k < int(b.masks.size()); ++k) put_le32(f, b.masks[k]);
    if (b.header >= 108 && f.size() < 14 + 56) f.resize(14 + 56, 0);
    if (b.header >= 108) put_le32(f, 0x73524742);  // 'sRGB'
    f.resize(14 + b.header, 0);                    // end points, gammas, intent, profile: zero
  }
  for (int k = inside; k < int(b.masks.size()); ++k) put_le32(f, b.masks[k]);
  for (int i = 0; i < b.palette; ++i) {
    f.push_back(std::uint8_t(i * 40));
    f.push_back(std::uint8_t(255 - i * 20));
    f.push_back(std::uint8_t(i * 90));
    if (!core) f.push_back(0);
  }
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// RLE8 codes over a 5 × 3 bitmap: a run, a literal past the edge, an end of line, a delta, an
// odd literal with its padding, the end.
Bytes rle8_codes() {
  return {3, 1, 0, 3, 2, 0, 1, 0, 0, 0, 2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 5, 1, 2, 0, 1, 2, 0, 0, 1};
}
// RLE4 over 8 × 3: a run of two nibbles, a literal, a delta down a row, a run, the end.
Bytes rle4_codes() { return {3, 0x12, 0, 4, 0x34, 0x51, 0, 2, 1, 1, 2, 0x67, 0, 0, 0, 1}; }

Bytes cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

}  // namespace

void bmp_seeds(Seeds &out) {
  const std::vector<std::uint32_t> rgb565 = {0xf800, 0x07e0, 0x001f};
  const std::vector<std::uint32_t> rgba4444 = {0x0f00, 0x00f0, 0x000f, 0xf000};
  const std::vector<std::uint32_t> rgb888 = {0xff0000, 0xff00, 0xff};
  const std::vector<std::uint32_t> rgba8888 = {0xff0000, 0xff00, 0xff, 0xff000000};
  // Every header with an 8-bit palette and with 24-bit pixels.
  for (std::uint32_t header : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    const std::string h = std::to_string(header);
    out.push_back(
        {"h" + h + "-pal8.bmp", bmp({header, 5, 3, 8, kRgb, {}, 6, header > 16 ? 6u : 0u})});
    out.push_back({"h" + h + "-rgb24.bmp", bmp({header, 5, 3, 24})});
  }
  // Uncompressed at every bit count, and top-down.
  for (int bits : {1, 2, 4, 8}) {
    out.push_back(
        {"pal" + std::to_string(bits) + ".bmp", bmp({40, 9, 3, bits, kRgb, {}, 1 << bits})});
  }
  out.push_back({"rgb16-555.bmp", bmp({40, 5, 3, 16})});
  out.push_back({"rgb32.bmp", bmp({40, 5, 3, 32})});
  out.push_back({"topdown.bmp", bmp({40, 5, -3, 24})});
  out.push_back({"pal8-short-palette.bmp", bmp({40, 5, 3, 8, kRgb, {}, 3, 200})});
  // Run-length data.
  out.push_back({"rle8.bmp", bmp({40, 5, 3, 8, kRle8, {}, 4, 0, rle8_codes()})});
  out.push_back({"rle4.bmp", bmp({40, 8, 3, 4, kRle4, {}, 8, 0, rle4_codes()})});
  out.push_back({"rle8-topdown.bmp", bmp({40, 5, -3, 8, kRle8, {}, 4, 0, rle8_codes()})});
  out.push_back({"rle8-os2v2.bmp", bmp({64, 5, 3, 8, kRle8, {}, 4, 0, rle8_codes()})});
  // Bit fields: masks after a 40-byte header, inside the longer ones; alpha bit fields.
  out.push_back({"bf16-565.bmp", bmp({40, 5, 3, 16, kBitFields, rgb565})});
  out.push_back({"bf32.bmp", bmp({40, 5, 3, 32, kBitFields, rgb888})});
  out.push_back({"abf16-4444.bmp", bmp({40, 5, 3, 16, kAlpha, rgba4444})});
  out.push_back({"abf32-h40.bmp", bmp({40, 5, 3, 32, kAlpha, rgba8888})});
  out.push_back({"abf32-h52.bmp", bmp({52, 5, 3, 32, kAlpha, rgba8888})});
  out.push_back({"abf32-h56.bmp", bmp({56, 5, 3, 32, kAlpha, rgba8888})});
  out.push_back({"bf32-h52.bmp", bmp({52, 5, 3, 32, kBitFields, rgb888})});
  out.push_back({"bf32-v4-alpha.bmp", bmp({108, 5, 3, 32, kBitFields, rgba8888})});
  out.push_back({"bf32-v5-alpha.bmp", bmp({124, 5, 3, 32, kBitFields, rgba8888})});
  out.push_back({"bf16-v5-565.bmp", bmp({124, 5, 3, 16, kBitFields, rgb565})});
  // Embedded streams.
  out.push_back(
      {"embedded-jpeg.bmp", bmp({40, 6, 4, 0, kJpeg, {}, 0, 0, encoded_picture(false, 6, 4)})});
  out.push_back(
      {"embedded-png.bmp", bmp({40, 6, 4, 0, kPng, {}, 0, 0, encoded_picture(true, 6, 4)})});
  out.push_back(
      {"embedded-png-v5.bmp", bmp({124, 6, 4, 0, kPng, {}, 0, 0, encoded_picture(true, 6, 4)})});
  // Cut short: in the alpha mask after a 52-byte header, in the rows, in the RLE codes.
  out.push_back({"abf32-h52-ends.bmp", bmp({52, 1, 1, 32, kAlpha, rgb888, 0, 0, {0}}), false});
  out.push_back({"rgb24-cut.bmp", cut(bmp({40, 5, 3, 24}), 14 + 40 + 20), false});
  out.push_back({"rle8-cut.bmp",
                 cut(bmp({40, 5, 3, 8, kRle8, {}, 4, 0, rle8_codes()}), 14 + 40 + 16 + 6), false});
}

}  // namespace seeds
