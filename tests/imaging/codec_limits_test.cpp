// What every codec shares: sniffing, the size limit checked before any pixel memory is taken,
// and the fault sites that make a decoder or an allocation fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec_test_support.hpp"
#include "fault/fault.h"
#include "imaging/codecs.hpp"

namespace {

using imaging::Decoded;
using imaging::Format;

// Arms the allocation site so far ahead that it never fires, only counts.
void count_allocations() { qvx_fault_arm("imaging.alloc", 1 << 30, 0); }

// Writes the low byte first and drops everything above 16 bits, so a 32-bit field takes two calls,
// low half first.
void put16(std::vector<std::uint8_t> &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// At three bytes a pixel this would need 30 GB. The IDAT chunk holds no more than a zlib header,
// so the refusal has to come from the size in IHDR.
std::vector<std::uint8_t> huge_png() {
  std::vector<std::uint8_t> file = codec_test::png_header(100000, 100000, 8, 2);
  const std::vector<std::uint8_t> idat = codec_test::png_chunk("IDAT", {0x78, 0x01});
  file.insert(file.end(), idat.begin(), idat.end());
  return file;
}

std::vector<std::uint8_t> huge_jpeg() {
  std::vector<std::uint8_t> file = codec_test::corpus_file("jpeg/testorig.jpg");
  const std::uint8_t sof[] = {0xff, 0xc0};
  // After the two marker bytes come the segment length (2) and the precision (1), so height and
  // width fill offsets 5 to 8. Setting all four bytes to 0x75 makes each side 0x7575. Without a
  // match the file stays unchanged and the test would fail on its message.
  auto at = std::search(file.begin(), file.end(), std::begin(sof), std::end(sof));
  if (at != file.end()) std::fill(at + 5, at + 9, std::uint8_t(0x75));  // 30069 × 30069
  return file;
}

// The trailer follows the palette directly, with no frame between them, so the screen size must be
// refused before the absence of a frame is noticed.
std::vector<std::uint8_t> huge_gif() {
  std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
  put16(file, 60000);
  put16(file, 60000);
  file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x3b});
  return file;
}

std::vector<std::uint8_t> huge_bmp() {
  std::vector<std::uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
  for (std::uint32_t v : {30000u, 30000u}) {  // width, height
    put16(file, v & 0xffff);
    put16(file, v >> 16);
  }
  file.insert(file.end(), {1, 0, 24, 0});
  // Zeroes the remaining header fields, which also means no compression, up to the 54 bytes that
  // the two headers take, and adds 16 bytes of pixel data.
  file.resize(54 + 16, 0);
  return file;
}

TEST(CodecLimits, OversizedImagesAreRefusedBeforeAnyPixelMemory) {
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"PNG", huge_png()}, {"JPEG", huge_jpeg()},
      {"GIF", huge_gif()}, {"TIFF", codec_test::tiff_file(100000, 100000, {}, {0})},
      {"BMP", huge_bmp()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    count_allocations();
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(c.bytes.data(), c.bytes.size(), {}, d, &error));
    EXPECT_EQ(error.message.rfind(std::string(c.name) + ": image too large", 0), 0u)
        << error.message;
    // Read before can_decode runs, so the zero speaks for the decode alone.
    EXPECT_EQ(qvx_fault_calls("imaging.alloc"), 0);
    EXPECT_FALSE(imaging::can_decode(c.bytes.data(), c.bytes.size()));
  }
}

// The format is the last part of the fault site's name, as in "imaging.decode.png", so it must
// match the spelling the decoder uses.
struct Sample {
  const char *format;
  const char *file;
};
const Sample kSamples[] = {
    {"png", "png/basn6a16.png"}, {"jpeg", "jpeg/hopper_orientation_6.jpg"},
    {"gif", "gif/iss634.gif"},   {"tiff", "tiff/multipage.tiff"},
    {"bmp", "bmp/rgb24png.bmp"},
};

TEST(CodecLimits, DecoderFaultSitesFailAsOnBadData) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(s.file);
    const std::vector<std::uint8_t> bytes = codec_test::corpus_file(s.file);
    qvx_fault_arm((std::string("imaging.decode.") + s.format).c_str(), 1, 0);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error));
    EXPECT_NE(error.message.find("injected failure"), std::string::npos) << error.message;
    EXPECT_TRUE(d.pages.empty());
    // The fault fires on the first call only, so the same bytes must now decode, into the same
    // result and error objects that the failed attempt used.
    EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error)) << error.message;
    qvx_fault_disarm_all();
  }
}

TEST(CodecLimits, EveryFailedAllocationFailsTheDecodeCleanly) {
  // Each file takes more than one allocation (pages, an upright copy, an embedded stream).
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(s.file);
    const std::vector<std::uint8_t> bytes = codec_test::corpus_file(s.file);
    bool decoded = false;
    // Fails the first allocation, then the second, and so on, until the decode needs fewer than
    // nth and succeeds. A file that takes two allocations fails at 1 and 2 and decodes at 3. The
    // cap of 8 allows for up to seven allocations and keeps the loop finite.
    for (int nth = 1; nth <= 8 && !decoded; ++nth) {
      qvx_fault_arm("imaging.alloc", nth, 0);
      Decoded d;
      imaging::Error error;
      decoded = imaging::decode(bytes.data(), bytes.size(), {}, d, &error);
      if (!decoded) {
        EXPECT_NE(error.message.find("out of memory"), std::string::npos) << error.message;
        EXPECT_TRUE(d.pages.empty());
      }
      // Disarmed after each attempt, so that a count left over can't reach the next one.
      qvx_fault_disarm_all();
    }
    EXPECT_TRUE(decoded);
  }
}

TEST(CodecLimits, SniffingGoesBySignature) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Format format;
  };
  // Each near miss sits beside its valid form: two JPEG bytes are too few, while two are enough
  // for BMP, and the GIF version must be 87a or 89a.
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, Format::PNG},
      {{0x89, 'P', 'N', 'G', '\n', 0x1a, '\n'}, Format::None},  // text-mode damage
      {{0xff, 0xd8, 0xff, 0xe0}, Format::JPEG},
      {{0xff, 0xd8}, Format::None},
      {{'G', 'I', 'F', '8', '7', 'a'}, Format::GIF},
      {{'G', 'I', 'F', '8', '9', 'a'}, Format::GIF},
      {{'G', 'I', 'F', '8', '8', 'a'}, Format::None},
      {{'I', 'I', 42, 0}, Format::TIFF},
      {{'M', 'M', 0, 42}, Format::TIFF},
      {{'I', 'I', 43, 0}, Format::TIFF},  // BigTIFF
      {{'B', 'M'}, Format::BMP},
      {{}, Format::None},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(imaging::sniff(c.bytes.data(), c.bytes.size()), c.format)
        << imaging::format_name(c.format);
  }
  // A null pointer must not be read, even when the size claims ten bytes.
  EXPECT_EQ(imaging::sniff(nullptr, 10), Format::None);
  Decoded d;
  imaging::Error error;
  const std::uint8_t text[] = "plain text";
  EXPECT_FALSE(imaging::decode(text, sizeof text, {}, d, &error));
  // No decoder was chosen, so the message starts with "decode" and not with a format's name.
  EXPECT_EQ(error.message, "decode: not a PNG, JPEG, GIF, TIFF or BMP file");
}

}  // namespace
