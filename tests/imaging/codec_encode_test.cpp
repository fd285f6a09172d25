// The encoders, through real round trips: encode a bitmap, decode the bytes, compare (exactly
// for the lossless formats, within JPEG tolerance otherwise), and the choices each writer makes
// (layouts, quality, transparency, TIFF compressions) as seen in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "codec_test_support.hpp"
#include "fault/fault.h"
#include "imaging/codecs.hpp"

namespace {

using codec_test::max_difference;
using codec_test::pixel;
using imaging::Bitmap;
using imaging::ColorModel;
using imaging::Decoded;
using imaging::EncodeOptions;
using imaging::Format;

// One sample layout for the round-trip tests; name goes into the failure trace, so a mismatch
// shows which layout broke.
struct Shape {
  int bits;
  ColorModel model;
  bool alpha;
  const char *name;
};

// Shared by the PNG and TIFF round trips, which demand a zero difference. CMYK is left out because
// its tests allow one 8-bit step of error and so need their own tolerance.
const Shape kShapes[] = {
    {1, ColorModel::Gray, false, "grey 1"},        {8, ColorModel::Gray, false, "grey 8"},
    {16, ColorModel::Gray, false, "grey 16"},      {8, ColorModel::Gray, true, "grey+alpha 8"},
    {16, ColorModel::Gray, true, "grey+alpha 16"}, {8, ColorModel::RGB, false, "rgb 8"},
    {16, ColorModel::RGB, false, "rgb 16"},        {8, ColorModel::RGB, true, "rgba 8"},
    {16, ColorModel::RGB, true, "rgba 16"},
};

// A bitmap whose samples all differ from their neighbours' (gradients at different rates per
// sample), with alpha always at least one half.
Bitmap pattern(std::int32_t w, std::int32_t h, int bits, ColorModel model, bool alpha) {
  // CMYK gets four colour samples, and alpha adds one more as the last sample of the pixel; the
  // alpha test in the loop relies on that position.
  const int colours = model == ColorModel::Gray ? 1 : model == ColorModel::RGB ? 3 : 4;
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, w, h, bits, colours + (alpha ? 1 : 0), alpha, model));
  const int n = b.samples_per_pixel;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      for (int s = 0; s < n; ++s) {
        // The factor depends on the sample index, so the channels of a pixel drift apart. For
        // sample 0, one step in x adds 2931 and one step in y adds 7555, which at 8 bits is about
        // 11 and 29 levels.
        const std::uint32_t v = std::uint32_t((x * (s + 3) * 977 + y * (s + 5) * 1511) % 65536);
        // Halving v and adding 32768 keeps alpha within 32768..65535, so it is at least 128 at 8
        // bits. The GIF transparency test depends on this: pixels it doesn't touch must count as
        // opaque.
        const std::uint32_t sample = s == n - 1 && alpha ? 32768 + v / 2 : v;
        // Counts samples from the start of the row, not bytes; each depth below turns it into its
        // own byte or bit position.
        const std::int64_t i = std::int64_t(x) * n + s;
        if (bits == 16) {
          const std::uint16_t s16 = std::uint16_t(sample);
          // Samples of 16 bits are in native byte order; memcpy avoids any alignment demand on the
          // row pointer.
          std::memcpy(b.row(y) + i * 2, &s16, 2);
        } else if (bits == 8) {
          b.row(y)[i] = std::uint8_t(sample >> 8);
        } else if ((x + y) % 3 == 0) {
          // Bilevel ignores v and draws diagonal stripes, leftmost pixel in the highest bit. Pixel
          // x = 10 on row 2 has (10 + 2) % 3 == 0, so it sets mask 0x20 in byte 1. Bits are set
          // but not cleared, so the other pixels keep what allocate() left there.
          b.row(y)[i >> 3] |= std::uint8_t(0x80 >> (i & 7));
        }
      }
    }
  }
  return b;
}

// Also checks that sniff() recognises the result as the requested format, so each test that
// encodes through here covers that too. The checks don't stop the test on failure; the bytes are
// copied into a plain vector that callers can index and compare.
std::vector<std::uint8_t> encode(Format format, const Bitmap &b,
                                 const EncodeOptions &options = {}) {
  imaging::EncodedBytes out;
  imaging::Error error;
  EXPECT_TRUE(imaging::encode(format, b, options, out, &error)) << error.message;
  EXPECT_EQ(imaging::sniff(out.data(), out.size()), format);
  return {out.begin(), out.end()};
}

// A template because it receives both the vector from encode() above and an imaging::EncodedBytes
// straight from encode_tiff(). A failed decode is reported but still returns d, which is why
// callers assert the page count before they index pages.
template <class Bytes>
Decoded decode(const Bytes &bytes) {
  Decoded d;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error)) << error.message;
  return d;
}

// Gentle gradients, the kind of picture lossy compression is made for.
Bitmap smooth_rgb(std::int32_t w, std::int32_t h) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, w, h, 8, 3, false, ColorModel::RGB));
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t *p = b.row(y) + x * 3;
      // The division keeps the ramp below 255: at w = 64 the last column gives 63 * 255 / 64 =
      // 251.
      p[0] = std::uint8_t(x * 255 / w);
      p[1] = std::uint8_t(y * 255 / h);
      // Centred on 128 so that the signed slope stays within a byte: a 64 by 48 picture runs from
      // 105 (x - y = -47) to 159 (x - y = 63).
      p[2] = std::uint8_t(128 + (x - y) / 2);
    }
  }
  return b;
}

// Average colour error per channel on the 16-bit scale, where 257 is one 8-bit level; alpha is
// ignored. It walks a's dimensions, so b must be at least as large, and a must not be empty or the
// final division has a zero divisor.
double mean_difference(const Bitmap &a, const Bitmap &b) {
  double total = 0;
  for (std::int32_t y = 0; y < a.height; ++y) {
    for (std::int32_t x = 0; x < a.width; ++x) {
      const codec_test::Rgba p = pixel(a, x, y), q = pixel(b, x, y);
      total +=
          std::abs(double(p.r) - q.r) + std::abs(double(p.g) - q.g) + std::abs(double(p.b) - q.b);
    }
  }
  return total / (3.0 * a.width * a.height);
}

// The value of a SHORT or LONG tag in the first directory of a little-endian TIFF; -1 if absent.
long first_ifd_tag(const std::vector<std::uint8_t> &tiff, std::uint16_t tag) {
  // Using at() makes an offset outside the file throw and fail the test instead of reading stray
  // memory.
  auto u16 = [&](std::size_t at) { return std::uint32_t(tiff.at(at) | tiff.at(at + 1) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // A separate result for a file that is too short or not little-endian, so that it can't be
  // mistaken for an absent tag.
  if (tiff.size() < 8 || tiff[0] != 'I') return -2;
  const std::size_t ifd = u32(4);
  for (std::uint32_t i = 0; i < u16(ifd); ++i) {
    // A directory is a 2-byte count followed by 12-byte entries: with the directory at 8, entry 2
    // starts at 8 + 2 + 24 = 34. Each entry holds the tag at 0, the type at 2 and the value at 8.
    const std::size_t e = ifd + 2 + 12 * i;
    // Type 3 is SHORT, whose value fills just the first two bytes of the 4-byte value field, so
    // the other two must not be read as part of it.
    if (u16(e) == tag) return u16(e + 2) == 3 ? long(u16(e + 8)) : long(u32(e + 8));
  }
  return -1;
}

TEST(CodecEncode, PngRoundTripsEveryLayoutExactly) {
  for (const Shape &s : kShapes) {
    SCOPED_TRACE(s.name);
    // A width of 37 is not a multiple of 8, so a 1-bit row ends in a partly used byte and the
    // padding bits get exercised.
    const Bitmap original = pattern(37, 11, s.bits, s.model, s.alpha);
    const Decoded d = decode(encode(Format::PNG, original));
    ASSERT_EQ(d.pages.size(), 1u);
    const Bitmap &back = d.pages[0];
    // 1-bit grey comes back widened to 8 bits, as every low grey depth does.
    EXPECT_EQ(back.bits_per_sample, s.bits == 1 ? 8 : s.bits);
    EXPECT_EQ(back.samples_per_pixel, original.samples_per_pixel);
    // Comparing on the 16-bit scale lets the 1-bit original match its 8-bit copy exactly, since
    // full white is 65535 at either depth.
    EXPECT_EQ(max_difference(original, back), 0u);
  }
}

TEST(CodecEncode, TiffRoundTripsEveryLayoutExactly) {
  for (const Shape &s : kShapes) {
    SCOPED_TRACE(s.name);
    const Bitmap original = pattern(37, 11, s.bits, s.model, s.alpha);
    const Decoded d = decode(encode(Format::TIFF, original));
    ASSERT_EQ(d.pages.size(), 1u);
    // Unlike PNG above, TIFF must hand back the stored depth even for 1-bit grey.
    EXPECT_EQ(d.pages[0].bits_per_sample, s.bits);
    EXPECT_EQ(d.pages[0].samples_per_pixel, original.samples_per_pixel);
    EXPECT_EQ(max_difference(original, d.pages[0]), 0u);
  }
}

TEST(CodecEncode, PremultipliedAlphaIsUndoneForPngAndKeptForTiff) {
  Bitmap b = pattern(16, 4, 8, ColorModel::RGB, true);
  for (std::int32_t y = 0; y < b.height; ++y) {  // make the colour premultiplied
    for (std::int32_t x = 0; x < b.width; ++x) {
      std::uint8_t *p = b.row(y) + x * 4;
      // Alpha is left alone while the three colours are scaled by it: colour 200 under alpha 128
      // becomes 200 * 128 / 255 = 100. The result can't exceed alpha, as premultiplied data
      // requires.
      for (int i = 0; i < 3; ++i) p[i] = std::uint8_t(p[i] * p[3] / 255);
    }
  }
  b.premultiplied = true;
  const Decoded png = decode(encode(Format::PNG, b));
  const Decoded tiff = decode(encode(Format::TIFF, b));
  ASSERT_EQ(png.pages.size(), 1u);
  ASSERT_EQ(tiff.pages.size(), 1u);
  EXPECT_FALSE(png.pages[0].premultiplied);
  EXPECT_TRUE(tiff.pages[0].premultiplied);
  EXPECT_LE(max_difference(b, png.pages[0]), 257u * 2);  // one rounding of 8-bit colour
  // Compares raw bytes rather than colours, so a TIFF path that divided by alpha and multiplied
  // again would fail on any rounding, even with the flag set.
  EXPECT_EQ(std::memcmp(b.pixels.get(), tiff.pages[0].pixels.get(), b.byte_size()), 0);
}

TEST(CodecEncode, CmykBecomesRgbWhereTheFormatHasNoCmyk) {
  const Bitmap cmyk = pattern(8, 8, 8, ColorModel::CMYK, false);
  for (Format f : {Format::PNG, Format::BMP}) {
    SCOPED_TRACE(imaging::format_name(f));
    const Decoded d = decode(encode(f, cmyk));
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].model, ColorModel::RGB);
    // The inks become 8-bit RGB on the way out, so one 8-bit level (257) of rounding is allowed.
    EXPECT_LE(max_difference(cmyk, d.pages[0]), 257u);
  }
}

TEST(CodecEncode, BmpWritesTwentyFourBitsOrThirtyTwoWithAlpha) {
  struct Case {
    bool alpha;
    int bit_count, header_size;
  };
  for (const Case &c : {Case{false, 24, 40}, Case{true, 32, 108}}) {
    SCOPED_TRACE(c.bit_count);
    const Bitmap original = pattern(13, 5, 8, ColorModel::RGB, c.alpha);
    const std::vector<std::uint8_t> bytes = encode(Format::BMP, original);
    // Guards the fixed offsets read below.
    ASSERT_GT(bytes.size(), 30u);
    // The info header follows the 14-byte file header. Its size is at offset 14 and the bit count
    // 14 bytes further on, at 28; both are little-endian and below 256 here, so the low byte is
    // enough.
    EXPECT_EQ(bytes[14], c.header_size);
    EXPECT_EQ(bytes[28], c.bit_count);
    const Decoded d = decode(bytes);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].has_alpha, c.alpha);
    EXPECT_EQ(max_difference(original, d.pages[0]), 0u);
  }
  const Bitmap grey16 = pattern(9, 3, 16, ColorModel::Gray, false);
  const Decoded grey = decode(encode(Format::BMP, grey16));
  ASSERT_EQ(grey.pages.size(), 1u);
  // Neighbouring 8-bit levels lie 257 apart, so rounding to the nearest is off by 128 at most: 128
  // becomes 0. Plain truncation would miss the bound, as 255 >> 8 is 0 and off by 255.
  EXPECT_LE(max_difference(grey16, grey.pages[0]), 128u);  // narrowed to 8 bits
}

TEST(CodecEncode, JpegKeepsThePictureWithinTolerance) {
  const Bitmap smooth = smooth_rgb(64, 48);
  EncodeOptions options;
  options.quality = 0.9f;
  const Decoded d = decode(encode(Format::JPEG, smooth, options));
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.pages[0].model, ColorModel::RGB);
  // The average may move by two 8-bit levels, while the next check lets a single sample stray by
  // just under 16, because JPEG error gathers in some places more than others.
  EXPECT_LT(mean_difference(smooth, d.pages[0]), 2.0 * 257);
  EXPECT_LT(max_difference(smooth, d.pages[0]), 16u * 257);
}

TEST(CodecEncode, JpegDropsAlphaAndKeepsGrey) {
  const Decoded rgba = decode(encode(Format::JPEG, pattern(16, 16, 8, ColorModel::RGB, true)));
  // A 16-bit source, so this also covers the narrowing to 8 bits checked at the end.
  const Decoded grey = decode(encode(Format::JPEG, pattern(16, 16, 16, ColorModel::Gray, false)));
  ASSERT_EQ(rgba.pages.size(), 1u);
  ASSERT_EQ(grey.pages.size(), 1u);
  EXPECT_FALSE(rgba.pages[0].has_alpha);
  EXPECT_EQ(rgba.pages[0].samples_per_pixel, 3);
  EXPECT_EQ(grey.pages[0].model, ColorModel::Gray);
  EXPECT_EQ(grey.pages[0].bits_per_sample, 8);
}

// The same samples at 16 bits: a bitmap the writer converts row by row.
Bitmap widened(const Bitmap &b) {
  // Takes 8-bit input only. Resolution is not copied, so the byte comparison of the JPEG files
  // needs a source that still has the resolution allocate() gave it.
  Bitmap w;
  EXPECT_TRUE(
      imaging::allocate(w, b.width, b.height, 16, b.samples_per_pixel, b.has_alpha, b.model));
  w.premultiplied = b.premultiplied;
  for (std::int32_t y = 0; y < b.height; ++y) {
    for (std::int32_t i = 0; i < b.width * b.samples_per_pixel; ++i) {
      // Multiplying by 257 repeats the byte, 0xAB to 0xABAB and 255 to 65535, so narrowing can
      // recover the exact sample.
      const std::uint16_t s16 = std::uint16_t(b.row(y)[i] * 257);
      std::memcpy(w.row(y) + i * 2, &s16, 2);
    }
  }
  return w;
}

// Premultiplied RGBA whose even rows are opaque and odd rows keep the pattern's alpha.
Bitmap premultiplied_rows(std::int32_t w, std::int32_t h) {
  Bitmap b = pattern(w, h, 8, ColorModel::RGB, true);
  b.premultiplied = true;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t *p = b.row(y) + x * 4;
      // Alpha is settled before the colours are clamped to it, so opaque rows keep their colours
      // and the others satisfy colour <= alpha. Both kinds of row then occur in one picture.
      if (y % 2 == 0) p[3] = 255;
      for (int s = 0; s < 3; ++s) p[s] = std::min(p[s], p[3]);
    }
  }
  return b;
}

// 8-bit RGB and RGBA rows go to the library as they are (RGBA as RGBX), other layouts are
// converted first; either way the file is the one the converted rows give.
TEST(CodecEncode, JpegFromEightBitRowsMatchesConvertedRows) {
  // Neither 37 nor 19 is a multiple of 8, so the JPEG blocks at the right and bottom edges are
  // only partly covered by the picture.
  const Bitmap cases[] = {pattern(37, 19, 8, ColorModel::RGB, false),
                          pattern(37, 19, 8, ColorModel::RGB, true), premultiplied_rows(37, 19)};
  for (const Bitmap &b : cases) {
    EXPECT_EQ(encode(Format::JPEG, b), encode(Format::JPEG, widened(b)))
        << "samples " << b.samples_per_pixel << " premultiplied " << b.premultiplied;
  }
}

TEST(CodecEncode, JpegQualityFactorIsClamped) {
  const Bitmap b = pattern(32, 32, 8, ColorModel::RGB, false);
  auto at = [&](float factor) {
    EncodeOptions options;
    options.quality = factor;
    return encode(Format::JPEG, b, options);
  };
  // Shows that quality really changes the output; without it the equalities below would also hold
  // for a writer that ignored the factor.
  EXPECT_LT(at(0.1f).size(), at(1.0f).size());
  EXPECT_EQ(at(7.0f), at(1.0f));
  EXPECT_EQ(at(-3.0f), at(0.0f));
  // NaN fails every ordered comparison, so a plain pair of range checks would let it through; it
  // has to end up at the lowest quality.
  EXPECT_EQ(at(std::numeric_limits<float>::quiet_NaN()), at(0.0f));
}

TEST(CodecEncode, ResolutionRoundTrips) {
  Bitmap b = pattern(4, 4, 8, ColorModel::RGB, false);
  b.dpi_x = 300;
  b.dpi_y = 150;
  // One pixel per metre is 0.0254 dpi, so half of one is 0.0127. 150 dpi is 5905.51 per metre,
  // stored as 5906 and read back as 150.0124, just within 0.013. JPEG gets no tolerance, so whole
  // dpi values must survive unchanged.
  struct Case {
    Format format;
    double tolerance;
  };
  // PNG and BMP store whole pixels per metre: within half a pixel per metre.
  for (const Case &c : {Case{Format::PNG, 0.013}, Case{Format::JPEG, 0}, Case{Format::TIFF, 1e-3},
                        Case{Format::BMP, 0.013}}) {
    SCOPED_TRACE(imaging::format_name(c.format));
    const Decoded d = decode(encode(c.format, b));
    EXPECT_NEAR(d.dpi_x, 300, c.tolerance);
    EXPECT_NEAR(d.dpi_y, 150, c.tolerance);
  }
}

TEST(CodecEncode, GifKeepsAFewColoursExactly) {
  Bitmap b;
  ASSERT_TRUE(imaging::allocate(b, 20, 10, 8, 3, false, ColorModel::RGB));
  // These are drawn as bars 5 pixels wide that shift by one colour per row, so all four colours
  // occur in each row and fit easily in a GIF palette.
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 128, 0}, {10, 20, 250}, {255, 255, 255}};
  for (std::int32_t y = 0; y < b.height; ++y) {
    for (std::int32_t x = 0; x < b.width; ++x)
      std::memcpy(b.row(y) + x * 3, colours[(x / 5 + y) % 4], 3);
  }
  const Decoded d = decode(encode(Format::GIF, b));
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.frame_count, 1);
  EXPECT_LE(max_difference(b, d.pages[0]), 257u);
}

TEST(CodecEncode, GifReducesManyColoursToAPalette) {
  const Bitmap b = pattern(64, 64, 8, ColorModel::RGB, false);  // thousands of colours
  const Decoded d = decode(encode(Format::GIF, b));
  ASSERT_EQ(d.pages.size(), 1u);
  // A palette holds at most 256 colours, so the check asks for a rough likeness: an average error
  // below 15% of full scale.
  EXPECT_LT(mean_difference(b, d.pages[0]), 0.15 * 65535);
}

TEST(CodecEncode, GifTransparencyOnlyWhenAsked) {
  Bitmap b = pattern(8, 2, 8, ColorModel::RGB, true);
  // The first four pixels of row 0 drop to alpha 10, while all others keep the pattern's 128 or
  // more.
  for (std::int32_t x = 0; x < 4; ++x) b.row(0)[x * 4 + 3] = 10;  // mostly transparent
  EncodeOptions transparent;
  transparent.gif_transparency = true;
  const Decoded with = decode(encode(Format::GIF, b, transparent));
  const Decoded without = decode(encode(Format::GIF, b));
  ASSERT_EQ(with.pages.size(), 1u);
  ASSERT_EQ(without.pages.size(), 1u);
  for (std::int32_t x = 0; x < 8; ++x) {
    // GIF has no partial alpha, so each pixel must come back fully clear or fully opaque. Without
    // the option even the alpha 10 pixels turn opaque, and row 1 is opaque in both cases.
    EXPECT_EQ(pixel(with.pages[0], x, 0).a, x < 4 ? 0u : 65535u) << x;
    EXPECT_EQ(pixel(without.pages[0], x, 0).a, 65535u) << x;
    EXPECT_EQ(pixel(with.pages[0], x, 1).a, 65535u) << x;
  }
}

TEST(CodecEncode, TiffCompressionIsUsedWhereItApplies) {
  const Bitmap bilevel = pattern(40, 9, 1, ColorModel::Gray, false);
  const Bitmap rgb = smooth_rgb(40, 9);
  const Bitmap rgba16 = pattern(40, 9, 16, ColorModel::RGB, true);
  struct Case {
    const Bitmap *bitmap;
    int asked;
    long written;
  };
  // A scheme that doesn't suit the bitmap falls back to no compression (1) instead of failing:
  // CCITT on RGB, JPEG on 16-bit or 1-bit samples, or an unknown number. A request for old-style
  // JPEG is written as the newer kind, 7.
  const Case cases[] = {
      {&rgb, imaging::kTiffNone, 1},       {&rgb, imaging::kTiffLZW, 5},
      {&rgba16, imaging::kTiffLZW, 5},     {&rgb, imaging::kTiffPackBits, 32773},
      {&bilevel, imaging::kTiffCCITT3, 3}, {&bilevel, imaging::kTiffCCITT4, 4},
      {&rgb, imaging::kTiffCCITT4, 1},     {&rgb, imaging::kTiffJPEG, 7},
      {&rgb, imaging::kTiffOldJPEG, 7},    {&rgba16, imaging::kTiffJPEG, 1},
      {&bilevel, imaging::kTiffJPEG, 1},   {&rgb, 12345, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " on " + std::to_string(c.bitmap->bits_per_sample) +
                 " bits");
    EncodeOptions options;
    options.tiff_compression = c.asked;
    const std::vector<std::uint8_t> bytes = encode(Format::TIFF, *c.bitmap, options);
    // Reads the Compression tag itself, because a fallback would decode correctly and go unnoticed
    // in the pixel checks.
    EXPECT_EQ(first_ifd_tag(bytes, 259), c.written);
    const Decoded d = decode(bytes);
    ASSERT_EQ(d.pages.size(), 1u);
    // Only the JPEG rows lose data, and they all use the smooth picture, so a small mean error is
    // enough there; every other row must match exactly.
    if (c.written == 7) {
      EXPECT_LT(mean_difference(*c.bitmap, d.pages[0]), 2.0 * 257);
    } else {
      EXPECT_EQ(max_difference(*c.bitmap, d.pages[0]), 0u);
    }
  }
}

TEST(CodecEncode, TiffWritesEveryPage) {
  // The pages differ in size, depth and colour model, so settings carried over from one page to
  // the next would show up.
  const std::vector<Bitmap> pages = {pattern(30, 20, 1, ColorModel::Gray, false),
                                     pattern(10, 5, 16, ColorModel::RGB, false),
                                     pattern(7, 7, 8, ColorModel::CMYK, true)};
  imaging::EncodedBytes bytes;
  imaging::Error error;
  EncodeOptions options;
  options.tiff_compression = imaging::kTiffCCITT4;  // only the first page can take it
  ASSERT_TRUE(imaging::encode_tiff(pages, options, bytes, &error)) << error.message;
  const Decoded d = decode(bytes);
  ASSERT_EQ(d.pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.pages[i].width, pages[i].width);
    const std::uint32_t tolerance = pages[i].model == ColorModel::CMYK ? 257 : 0;
    EXPECT_LE(max_difference(pages[i], d.pages[i]), tolerance);
  }
  // An empty page list is an error. The buffer still holds the file written above, so the
  // emptiness check proves that a failing call clears old output.
  EXPECT_FALSE(imaging::encode_tiff({}, options, bytes, &error));
  EXPECT_TRUE(bytes.empty());
}

// Pages given row by row write the file the same pages give as bitmaps, byte for byte, and
// pages the row road cannot take fail with nothing written.
TEST(CodecEncode, TiffRowPagesWriteWhatTheirBitmapsWrite) {
  Bitmap premultiplied = pattern(5, 3, 8, ColorModel::RGB, true);
  premultiplied.premultiplied = true;
  const std::vector<Bitmap> pages = {premultiplied, pattern(4, 6, 16, ColorModel::Gray, false)};
  // The closure captures b by value, so the page can outlive the argument; the 1-bit page below is
  // built from a temporary. Only the shape's own pixel handle is reset, and the captured bitmap
  // must stay readable for the fill.
  auto rows_of = [](const Bitmap &b) {
    Bitmap shape = b;
    shape.pixels.reset();  // the shape's pixels are never read
    return imaging::TiffRowPage{shape, [b](std::int32_t y, std::uint8_t *row) {
                                  std::copy(b.row(y), b.row(y) + b.bytes_per_row, row);
                                }};
  };
  for (int compression : {imaging::kTiffNone, imaging::kTiffLZW, imaging::kTiffPackBits}) {
    SCOPED_TRACE(compression);
    EncodeOptions options;
    options.tiff_compression = compression;
    imaging::EncodedBytes from_bitmaps, from_rows;
    // Asserted, because two failed calls would leave two empty buffers that compare equal.
    ASSERT_TRUE(imaging::encode_tiff(pages, options, from_bitmaps));
    ASSERT_TRUE(
        imaging::encode_tiff_rows({rows_of(pages[0]), rows_of(pages[1])}, options, from_rows));
    EXPECT_EQ(from_rows, from_bitmaps);
  }

  imaging::TiffRowPage no_fill = rows_of(pages[0]);
  no_fill.fill = nullptr;
  imaging::TiffRowPage one_bit = rows_of(pattern(9, 2, 1, ColorModel::Gray, false));
  imaging::TiffRowPage padded = rows_of(pages[0]);
  // Only the shape changes, so the row size it declares no longer agrees with the bitmap it was
  // made from.
  padded.shape.bytes_per_row += 4;
  for (const auto &[name, page] : {std::pair{"no fill", no_fill}, std::pair{"1-bit", one_bit},
                                   std::pair{"padded rows", padded}}) {
    SCOPED_TRACE(name);
    // Starts with content so that an empty buffer afterwards can only come from the failing call.
    imaging::EncodedBytes out = {1, 2, 3};
    EXPECT_FALSE(imaging::encode_tiff_rows({page}, {}, out));
    EXPECT_TRUE(out.empty());
  }
  imaging::EncodedBytes out = {1};
  EXPECT_FALSE(imaging::encode_tiff_rows({}, {}, out));
  EXPECT_TRUE(out.empty());
}

TEST(CodecEncode, FailuresLeaveNoOutput) {
  const Bitmap good = pattern(4, 4, 8, ColorModel::RGB, false);
  Bitmap empty;
  Bitmap too_wide;
  // 70000 exceeds 65535, the largest width that GIF's 16-bit size fields can hold.
  ASSERT_TRUE(imaging::allocate(too_wide, 70000, 1, 8, 3, false, ColorModel::RGB));
  for (Format f : {Format::PNG, Format::JPEG, Format::GIF, Format::TIFF, Format::BMP}) {
    SCOPED_TRACE(imaging::format_name(f));
    imaging::EncodedBytes out = {1, 2, 3};
    imaging::Error error;
    EXPECT_FALSE(imaging::encode(f, empty, {}, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.message.find("no valid pixels"), std::string::npos) << error.message;

    std::string site = std::string("imaging.encode.") + imaging::format_name(f);
    // Site names are lower case, so "imaging.encode.PNG" becomes "imaging.encode.png" before it is
    // armed.
    for (char &ch : site) ch = char(std::tolower(ch));
    qvx_fault_arm(site.c_str(), 1, 0);
    // The previous failure emptied the buffer, so it is filled again to make the next emptiness
    // check mean something.
    out = {1, 2, 3};
    EXPECT_FALSE(imaging::encode(f, good, {}, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.message.find("injected failure"), std::string::npos) << error.message;
    // Disarmed inside the loop so that no fault carries over to the next format, the calls below
    // or later tests. The checks before it are EXPECTs, which don't return early, so this line is
    // still reached when one fails.
    qvx_fault_disarm_all();
  }
  imaging::EncodedBytes out;
  imaging::Error error;
  EXPECT_FALSE(imaging::encode(Format::GIF, too_wide, {}, out, &error));
  EXPECT_EQ(error.message, "GIF: image too large for GIF");
  // Format::None names no writer, so even a valid bitmap must be refused.
  EXPECT_FALSE(imaging::encode(Format::None, good, {}, out, &error));
}

}  // namespace
