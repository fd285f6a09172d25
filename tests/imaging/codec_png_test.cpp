// PNG decoding: sample layouts per colour type and depth, tRNS, interlacing, resolution, and
// samples left as stored (no gamma). Small fixtures are built here byte by byte.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using codec_test::png_chunk;
using codec_test::png_file;
using codec_test::png_header;
using imaging::ColorModel;
using imaging::Decoded;

// For files that must decode: a failure is recorded with its message but does not stop the test,
// so tests assert the page count before they touch a page.
Decoded decode_bytes(const std::vector<std::uint8_t> &bytes) {
  Decoded decoded;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, decoded, &error)) << error.message;
  return decoded;
}

// How much more memory than at its start (in KiB) a child process running `work` held at most:
// a process's peak only grows, so each measure gets a process of its own.
long peak_growth_kib(const std::function<void()> &work) {
  int fds[2];
  // A result of -1 means that the measurement itself failed, here or further down, and says
  // nothing about the work.
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Taken inside the child, just before the work, so memory the parent already held isn't
    // counted as growth.
    const long before = usage.ru_maxrss;
    work();
    getrusage(RUSAGE_SELF, &usage);
    const long growth = usage.ru_maxrss - before;
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise run or be written a second time.
    _exit(write(fds[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
  }
  // The parent must give up its own write end before reading. If it didn't, a child that died
  // without writing would leave the read waiting for ever, as the pipe would never reach its end.
  close(fds[1]);
  long growth = -1;
  if (child < 0 || read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  // Reaps the child. Waiting after the read is fine either way round, because one long fits in the
  // pipe and the child never blocks on writing it.
  if (child > 0) waitpid(child, nullptr, 0);
  return growth;
}

// Reads from the first row only; s is the sample within the pixel. The copy avoids reading a
// 16-bit value through a byte pointer that may not be aligned for it.
std::uint16_t sample16(const imaging::Bitmap &b, std::int32_t x, int s) {
  std::uint16_t v;
  std::memcpy(&v, b.row(0) + (std::size_t(x) * b.samples_per_pixel + s) * 2, 2);
  return v;
}

// In the fixtures here each scanline starts with a filter byte, 0 for none, and PNG stores 16-bit
// samples high byte first. The values are compared as machine integers, so a little-endian machine
// has to swap them.
TEST(CodecPng, SixteenBitSamplesStaySixteenBitsInMachineOrder) {
  // Grey 16-bit, two pixels 0x1234 and 0xfedc: a swapped or narrowed sample shows at once.
  const Decoded d = decode_bytes(png_file(2, 1, 16, 0, {}, {0, 0x12, 0x34, 0xfe, 0xdc}));
  ASSERT_EQ(d.pages.size(), 1u);
  const imaging::Bitmap &b = d.pages[0];
  EXPECT_EQ(b.bits_per_sample, 16);
  EXPECT_EQ(b.samples_per_pixel, 1);
  EXPECT_EQ(b.model, ColorModel::Gray);
  EXPECT_EQ(sample16(b, 0, 0), 0x1234);
  EXPECT_EQ(sample16(b, 1, 0), 0xfedc);
}

TEST(CodecPng, TransparencyKeyBecomesAnAlphaChannel) {
  struct Case {
    const char *name;
    int depth, colour_type;
    std::vector<std::uint8_t> trns, scanline;
    bool keyed_second;  // the second pixel is the key colour
  };
  // A tRNS key takes two bytes per channel even at depth 8, so {0, 7} means grey 7. The other two
  // cases nearly match: 0x0103 differs from the key 0x0102 only in its low byte, which narrowing
  // before the comparison would lose, and (1, 2, 4) differs from (1, 2, 3) in one channel.
  const Case cases[] = {
      {"grey 8", 8, 0, {0, 7}, {0, 9, 7}, true},
      {"grey 16", 16, 0, {0x01, 0x02}, {0, 0x01, 0x02, 0x01, 0x03}, false},
      {"rgb 8", 8, 2, {0, 1, 0, 2, 0, 3}, {0, 1, 2, 3, 1, 2, 4}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode_bytes(
        png_file(2, 1, c.depth, c.colour_type, {png_chunk("tRNS", c.trns)}, c.scanline));
    ASSERT_EQ(d.pages.size(), 1u);
    const imaging::Bitmap &b = d.pages[0];
    EXPECT_TRUE(b.has_alpha);
    EXPECT_FALSE(b.premultiplied);
    EXPECT_EQ(b.bits_per_sample, c.depth);
    // Exactly one of the two pixels carries the key colour; it becomes fully transparent and the
    // other stays fully opaque.
    EXPECT_EQ(codec_test::pixel(b, 0, 0).a, c.keyed_second ? 65535u : 0u);
    EXPECT_EQ(codec_test::pixel(b, 1, 0).a, c.keyed_second ? 0u : 65535u);
  }
}

TEST(CodecPng, PaletteWithTransparencyExpandsToRgba) {
  // Two entries, red and blue, but the tRNS chunk covers just the first. Entries past its end are
  // opaque, so blue keeps full alpha, while 128 widens to 128 × 257 = 32896.
  const std::vector<std::uint8_t> plte = {255, 0, 0, 0, 0, 255};
  const Decoded d = decode_bytes(
      png_file(2, 1, 8, 3, {png_chunk("PLTE", plte), png_chunk("tRNS", {128})}, {0, 0, 1}));
  ASSERT_EQ(d.pages.size(), 1u);
  const imaging::Bitmap &b = d.pages[0];
  EXPECT_EQ(b.model, ColorModel::RGB);
  EXPECT_EQ(b.samples_per_pixel, 4);
  EXPECT_EQ(codec_test::pixel(b, 0, 0), (codec_test::Rgba{65535, 0, 0, 128 * 257}));
  EXPECT_EQ(codec_test::pixel(b, 1, 0), (codec_test::Rgba{0, 0, 65535, 65535}));
}

TEST(CodecPng, LayoutFollowsColourTypeAndDepth) {
  struct Case {
    const char *file;
    int bits, samples;
    ColorModel model;
  };
  // Grey below 8 bits widens to 8, palettes expand to RGB at any index depth, and 16-bit samples
  // keep their depth. Colour types 4 and 6 add one alpha sample.
  const Case cases[] = {
      {"png/basn0g01.png", 8, 1, ColorModel::Gray},  {"png/basn0g04.png", 8, 1, ColorModel::Gray},
      {"png/basn0g16.png", 16, 1, ColorModel::Gray}, {"png/basn2c08.png", 8, 3, ColorModel::RGB},
      {"png/basn2c16.png", 16, 3, ColorModel::RGB},  {"png/basn3p01.png", 8, 3, ColorModel::RGB},
      {"png/basn3p08.png", 8, 3, ColorModel::RGB},   {"png/basn4a08.png", 8, 2, ColorModel::Gray},
      {"png/basn4a16.png", 16, 2, ColorModel::Gray}, {"png/basn6a08.png", 8, 4, ColorModel::RGB},
      {"png/basn6a16.png", 16, 4, ColorModel::RGB},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = codec_test::decode_corpus(c.file);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].bits_per_sample, c.bits);
    EXPECT_EQ(d.pages[0].samples_per_pixel, c.samples);
    EXPECT_EQ(d.pages[0].model, c.model);
    EXPECT_EQ(d.pages[0].has_alpha, c.samples == 2 || c.samples == 4);
  }
}

TEST(CodecPng, LowGreyDepthsAreWidenedToTheFullRange) {
  // 2-bit grey 0..3 must become 0, 85, 170, 255 (not 0..3).
  const Decoded d = decode_bytes(png_file(4, 1, 2, 0, {}, {0, 0b00011011}));
  // The packed byte holds the pixels 0, 1, 2 and 3 from its high bits down, and scaling by 255 / 3
  // = 85 takes the top value to exactly 255.
  ASSERT_EQ(d.pages.size(), 1u);
  const std::uint8_t *row = d.pages[0].row(0);
  EXPECT_EQ(std::vector<std::uint8_t>(row, row + 4), (std::vector<std::uint8_t>{0, 85, 170, 255}));
}

TEST(CodecPng, InterlacedFilesEqualTheirPlainTwins) {
  const char *kinds[] = {"0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01",
                         "3p02", "3p04", "3p08", "4a08", "4a16", "6a08", "6a16"};
  for (const char *kind : kinds) {
    SCOPED_TRACE(kind);
    const Decoded plain = codec_test::decode_corpus(std::string("png/basn") + kind + ".png");
    const Decoded interlaced = codec_test::decode_corpus(std::string("png/basi") + kind + ".png");
    ASSERT_EQ(plain.pages.size(), 1u);
    ASSERT_EQ(interlaced.pages.size(), 1u);
    const imaging::Bitmap &a = plain.pages[0], &b = interlaced.pages[0];
    // Must hold before the memcmp below, which reads this many bytes from both bitmaps.
    ASSERT_EQ(a.byte_size(), b.byte_size());
    EXPECT_EQ(a.samples_per_pixel, b.samples_per_pixel);
    EXPECT_EQ(std::memcmp(a.pixels.get(), b.pixels.get(), a.byte_size()), 0);
  }
}

TEST(CodecPng, ResolutionComesFromPhysInMetres) {
  // A pHYs chunk holds the pixels per unit across, then down, then a unit byte, where 1 means
  // metres. 11811 × 0.0254 is 299.9994, so the comparison needs a small tolerance.
  std::vector<std::uint8_t> metres, unknown;
  codec_test::put_be32(metres, 11811);  // 300 dpi
  codec_test::put_be32(metres, 3937);   // 100 dpi
  metres.push_back(1);
  codec_test::put_be32(unknown, 11811);
  codec_test::put_be32(unknown, 3937);
  unknown.push_back(0);  // an aspect ratio only
  const Decoded d = decode_bytes(png_file(1, 1, 8, 0, {png_chunk("pHYs", metres)}, {0, 0}));
  EXPECT_NEAR(d.dpi_x, 300.0, 0.01);
  EXPECT_NEAR(d.dpi_y, 100.0, 0.01);
  const Decoded aspect = decode_bytes(png_file(1, 1, 8, 0, {png_chunk("pHYs", unknown)}, {0, 0}));
  // With an unknown unit the numbers give no density, so both axes fall back to 72 dpi, just as
  // with no chunk at all.
  EXPECT_EQ(aspect.dpi_x, 72.0);
  EXPECT_EQ(aspect.dpi_y, 72.0);
  const Decoded none = decode_bytes(png_file(1, 1, 8, 0, {}, {0, 0}));
  EXPECT_EQ(none.dpi_x, 72.0);
}

TEST(CodecPng, GammaIsNotApplied) {
  std::vector<std::uint8_t> gamma;
  codec_test::put_be32(gamma, 100000);  // gAMA 1.0: linear samples, far from the display's
  const Decoded d = decode_bytes(png_file(1, 1, 8, 0, {png_chunk("gAMA", gamma)}, {0, 100}));
  ASSERT_EQ(d.pages.size(), 1u);
  // The stored 100 comes back unchanged, although the file declares a gamma that a colour-managed
  // reader would act on.
  EXPECT_EQ(d.pages[0].row(0)[0], 100);
}

TEST(CodecPng, DamagedFilesFailWithTheReason) {
  std::vector<std::uint8_t> good = png_file(2, 2, 8, 0, {}, {0, 1, 2, 0, 3, 4});
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *reason;
  };
  std::vector<std::uint8_t> bad_crc = good;
  // Offset 29 is 8 bytes of signature, 4 of length, 4 of type and 13 of IHDR data.
  bad_crc[29] ^= 0xff;  // a byte of the IHDR CRC
  // The last 20 bytes are the whole IEND chunk (12), the CRC of IDAT (4) and the zlib checksum
  // (4).
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 20);
  // In the last case every chunk is intact and the zlib stream is complete, but it holds one
  // scanline where the header promises two.
  const Case cases[] = {
      {"IHDR CRC", bad_crc, "CRC"},
      {"truncated", truncated, "truncated"},
      {"too little image data", png_file(2, 2, 8, 0, {}, {0, 1, 2}), "image data"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(c.bytes.data(), c.bytes.size(), {}, d, &error));
    EXPECT_NE(error.message.find("PNG: "), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
    EXPECT_TRUE(d.pages.empty());
  }
}

// A chunk that claims nearly 2 GB in a file of a few dozen bytes. libpng only warns that such
// a chunk is too large, and for pCAL and sCAL then allocates and zeroes a buffer of the claimed
// size before it finds the file too short; the decoder skips those chunks unread.
TEST(CodecPng, ChunksClaimingHugeLengthsTakeNoMemory) {
  for (const char *type : {"pCAL", "sCAL"}) {
    SCOPED_TRACE(type);
    std::vector<std::uint8_t> file = png_header(1, 1, 8, 0);
    // The length 0x7a000000 is 2,046,820,352 bytes, just below the 2^31 - 1 that PNG allows, so it
    // isn't refused as an invalid length.
    file.insert(file.end(), {0x7a, 0, 0, 0});
    file.insert(file.end(), type, type + 4);
    // The zeros are all that follows the chunk type, so the file ends long before the claimed
    // length.
    file.resize(file.size() + 16, 0);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(file.data(), file.size(), {}, d, &error));
    EXPECT_NE(error.message.find("truncated"), std::string::npos) << error.message;
    const long growth = peak_growth_kib([&] {
      Decoded again;
      imaging::decode(file.data(), file.size(), {}, again, nullptr);
    });
    // Checked on its own because -1, a failed measurement, would pass the upper limit below.
    EXPECT_GE(growth, 0);
    // 64 MiB leaves ample room for ordinary decoding and is still far below the claimed size.
    EXPECT_LT(growth, 64 * 1024);
  }
}

}  // namespace
