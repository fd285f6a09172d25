// BMP decoding: every header kind and encoding against the plain 8-bit or 24-bit twin of the
// same picture, bit fields with alpha, RLE clipping and truncation, resolution, and headers
// that must be refused.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using codec_test::decode_corpus;
using codec_test::max_difference;
using codec_test::pixel;
using codec_test::Rgba;
using imaging::Decoded;

void put16(std::vector<std::uint8_t> &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// An 8-bit BMP with a BITMAPINFOHEADER, a two-entry palette (red, blue) and the given pixel
// data (rows or RLE8 codes).
std::vector<std::uint8_t> bmp8(std::int32_t width, std::int32_t height, std::uint32_t compression,
                               const std::vector<std::uint8_t> &data) {
  std::vector<std::uint8_t> file = {'B', 'M'};
  const std::uint32_t offset = 14 + 40 + 8;
  put32(file, offset + std::uint32_t(data.size()));
  put32(file, 0);
  put32(file, offset);
  put32(file, 40);
  put32(file, std::uint32_t(width));
  put32(file, std::uint32_t(height));
  put16(file, 1);
  put16(file, 8);
  put32(file, compression);
  put32(file, std::uint32_t(data.size()));
  put32(file, 3937);  // 100 dpi
  put32(file, 7874);  // 200 dpi
  put32(file, 2);
  put32(file, 0);
  file.insert(file.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // BGR0: red, blue
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

bool decode_bytes(const std::vector<std::uint8_t> &bytes, Decoded &d, imaging::Error &error) {
  return imaging::decode(bytes.data(), bytes.size(), {}, d, &error);
}

constexpr Rgba kRed{65535, 0, 0, 65535};
constexpr Rgba kBlue{0, 0, 65535, 65535};

TEST(CodecBmp, EveryEncodingOfAPictureDecodesToTheSamePixels) {
  struct Case {
    const char *file, *twin;
    std::uint32_t tolerance;  // on the 16-bit scale
  };
  const Case cases[] = {
      {"bmp/pal8topdown.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8rle.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal4rle.bmp", "bmp/pal4.bmp", 0},
      {"bmp/pal8os2.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8os2v2.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8v4.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8v5.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8-0.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8offs.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal8os2sp.bmp", "bmp/pal8.bmp", 0},
      {"bmp/pal1wb.bmp", "bmp/pal1.bmp", 0},
      {"bmp/rgb32.bmp", "bmp/rgb24.bmp", 0},
      {"bmp/rgb32bf.bmp", "bmp/rgb24.bmp", 0},
      {"bmp/rgb24png.bmp", "bmp/rgb24.bmp", 0},
      {"bmp/rgb32-111110.bmp", "bmp/rgb24.bmp", 257},
      {"bmp/rgb16-565.bmp", "bmp/rgb24.bmp", 5 * 257},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded a = decode_corpus(c.file);
    const Decoded b = decode_corpus(c.twin);
    ASSERT_FALSE(a.pages.empty());
    ASSERT_FALSE(b.pages.empty());
    EXPECT_LE(max_difference(a.pages[0], b.pages[0]), c.tolerance);
  }
}

TEST(CodecBmp, AlphaBitFieldsGiveAnAlphaChannel) {
  for (const char *file : {"bmp/rgba32.bmp", "bmp/rgba32h56.bmp", "bmp/rgba32abf.bmp",
                           "bmp/rgba16-4444.bmp", "bmp/rgb32bf-rgba.bmp"}) {
    SCOPED_TRACE(file);
    const Decoded d = decode_corpus(file);
    ASSERT_FALSE(d.pages.empty());
    const imaging::Bitmap &b = d.pages[0];
    EXPECT_TRUE(b.has_alpha);
    EXPECT_FALSE(b.premultiplied);
    std::uint32_t lowest = 65535;
    for (std::int32_t x = 0; x < b.width; ++x)
      lowest = std::min(lowest, pixel(b, x, b.height / 2).a);
    EXPECT_LT(lowest, 65535u);
  }
  // A fourth byte without an alpha mask is padding, whatever it holds.
  const Decoded fake = decode_corpus("bmp/rgb32fakealpha.bmp");
  ASSERT_FALSE(fake.pages.empty());
  EXPECT_FALSE(fake.pages[0].has_alpha);
}

TEST(CodecBmp, RowsRunBottomUpUnlessTheHeightIsNegative) {
  const std::vector<std::uint8_t> rows = {0, 0, 0, 0, 1, 1, 1, 1};  // two rows of 4, padded
  for (std::int32_t height : {2, -2}) {
    SCOPED_TRACE(height);
    Decoded d;
    imaging::Error error;
    ASSERT_TRUE(decode_bytes(bmp8(4, height, 0, rows), d, error)) << error.message;
    const std::int32_t first_stored = height > 0 ? 1 : 0;
    EXPECT_EQ(pixel(d.pages[0], 0, first_stored), kRed);
    EXPECT_EQ(pixel(d.pages[0], 0, 1 - first_stored), kBlue);
  }
}

TEST(CodecBmp, RunLengthCodesAreClippedAtTheEdges) {
  // A run of 6 in a 4-wide row, a delta beyond the bitmap, then the end: no write outside.
  const std::vector<std::uint8_t> codes = {6, 1, 0, 0, 2, 1, 0, 2, 200, 200, 0, 1};
  Decoded d;
  imaging::Error error;
  ASSERT_TRUE(decode_bytes(bmp8(4, 2, 1, codes), d, error)) << error.message;
  EXPECT_EQ(pixel(d.pages[0], 3, 1), kBlue);  // the first row stored is the bottom one
  EXPECT_EQ(pixel(d.pages[0], 0, 0), kBlue);  // a run of 2 on the next row
  EXPECT_EQ(pixel(d.pages[0], 3, 0), kRed);   // never reached: palette entry 0
}

TEST(CodecBmp, BadRunLengthDataIsRefused) {
  const std::vector<std::vector<std::uint8_t>> streams = {
      {6, 1},        // ends without an end-of-bitmap code
      {0, 5, 1, 1},  // a literal of 5 with 2 bytes left
      {0, 2, 1},     // a delta cut short
  };
  for (const std::vector<std::uint8_t> &codes : streams) {
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(decode_bytes(bmp8(4, 2, 1, codes), d, error));
    EXPECT_EQ(error.message, "BMP: RLE data is truncated");
  }
}

TEST(CodecBmp, ResolutionComesFromPixelsPerMetre) {
  Decoded d;
  imaging::Error error;
  ASSERT_TRUE(decode_bytes(bmp8(4, 1, 0, {0, 1, 0, 1}), d, error)) << error.message;
  EXPECT_NEAR(d.dpi_x, 100.0, 0.01);
  EXPECT_NEAR(d.dpi_y, 200.0, 0.01);
  const Decoded os2 = decode_corpus("bmp/pal8os2.bmp");  // OS/2 1.x headers state none
  EXPECT_EQ(os2.dpi_x, 72.0);
}

// A 32-bit BMP whose information header is `header_size` bytes (40, 52, 56 or 108) with bit
// field compression `compression` (3, or 6 for alpha bit fields): the masks the header holds go
// in it, the others follow it as `after` gives them, then `pixels`.
std::vector<std::uint8_t> bmp_bit_fields(std::uint32_t header_size, std::uint32_t compression,
                                         const std::vector<std::uint32_t> &after,
                                         const std::vector<std::uint8_t> &pixels) {
  const std::uint32_t offset = 14 + header_size + 4 * std::uint32_t(after.size());
  std::vector<std::uint8_t> file = {'B', 'M'};
  put32(file, offset + std::uint32_t(pixels.size()));
  put32(file, 0);
  put32(file, offset);
  put32(file, header_size);
  put32(file, 1);  // 1 × 1
  put32(file, 1);
  put16(file, 1);
  put16(file, 32);
  put32(file, compression);
  file.resize(14 + 40, 0);
  const std::uint32_t masks[] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
  for (std::uint32_t mask : masks) {
    if (file.size() < 14 + header_size) put32(file, mask);
  }
  file.resize(14 + header_size, 0);
  for (std::uint32_t mask : after) put32(file, mask);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

TEST(CodecBmp, MasksAfterAShortHeaderAreReadOnlyWhereTheFileHoldsThem) {
  const std::vector<std::uint8_t> bgra = {0x30, 0x20, 0x10, 0x80};
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *reason;  // nullptr: decodes, with alpha 0x80
  };
  const Case cases[] = {
      // The file ends one byte after a 52 or 56-byte header that names alpha bit fields.
      {"52, file ends", bmp_bit_fields(52, 6, {}, {0}), "bit field mask is truncated"},
      {"56, file ends", bmp_bit_fields(56, 6, {}, {0}), "pixel data is truncated"},
      {"40, three masks of four", bmp_bit_fields(40, 6, {0xff0000, 0xff00, 0xff}, {0}),
       "truncated"},
      {"52, alpha mask after", bmp_bit_fields(52, 6, {0xff000000}, bgra), nullptr},
      {"56, alpha mask inside", bmp_bit_fields(56, 6, {}, bgra), nullptr},
      {"40, four masks after", bmp_bit_fields(40, 6, {0xff0000, 0xff00, 0xff, 0xff000000}, bgra),
       nullptr},
      {"108", bmp_bit_fields(108, 3, {}, bgra), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    imaging::Error error;
    const bool ok = decode_bytes(c.bytes, d, error);
    if (c.reason == nullptr) {
      ASSERT_TRUE(ok) << error.message;
      EXPECT_EQ(pixel(d.pages[0], 0, 0), (Rgba{0x1010, 0x2020, 0x3030, 0x8080}));
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.kind, imaging::Failure::Truncated);
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
  }
}

TEST(CodecBmp, MalformedHeadersAreRefusedWithTheReason) {
  auto with = [](std::size_t at, std::uint32_t value, int bytes) {
    std::vector<std::uint8_t> file = bmp8(4, 1, 0, {0, 1, 0, 1});
    for (int i = 0; i < bytes; ++i) file[at + i] = std::uint8_t(value >> (8 * i));
    return file;
  };
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *reason;
  };
  const Case cases[] = {
      {"header size", with(14, 66, 4), "header size"},
      {"zero width", with(18, 0, 4), "dimensions"},
      {"huge", with(18, 0x7fffffff, 4), "too large"},
      {"bit count", with(28, 7, 2), "bit count"},
      {"compression", with(30, 9, 4), "compression"},
      {"pixel offset", with(10, 5000, 4), "offset"},
      {"palette", with(46, 300, 4), "palette"},
      {"short rows", bmp8(4, 3, 0, {0, 1, 0, 1}), "truncated"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(decode_bytes(c.bytes, d, error));
    EXPECT_EQ(error.message.rfind("BMP: ", 0), 0u) << error.message;
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
  }
}

}  // namespace
