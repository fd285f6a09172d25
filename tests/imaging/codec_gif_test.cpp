// GIF decoding: the first frame on its logical screen (transparency, placement, clipping,
// interlacing), the frame count, and which damage fails the decode.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using codec_test::decode_corpus;
using codec_test::pixel;
using codec_test::Rgba;
using imaging::Decoded;

constexpr Rgba kRed{65535, 0, 0, 65535};
constexpr Rgba kBlue{0, 0, 65535, 65535};
constexpr Rgba kClear{0, 0, 0, 0};

void put16(std::vector<std::uint8_t> &out, int v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// One 2 × 1 frame whose pixels are palette entries 0 (red) and 1 (blue), at (left, top), with
// an optional graphic control block making entry 1 transparent.
void add_frame(std::vector<std::uint8_t> &gif, int left, int top, bool transparent) {
  if (transparent) gif.insert(gif.end(), {0x21, 0xf9, 4, 1, 0, 0, 1, 0});
  gif.push_back(0x2c);
  put16(gif, left);
  put16(gif, top);
  put16(gif, 2);
  put16(gif, 1);
  gif.push_back(0);  // no local palette, not interlaced
  // LZW, minimum code size 2: clear (4), 0, 1, end (5) as 3-bit codes, least significant first.
  gif.insert(gif.end(), {2, 2, 0x44, 0x0a, 0});
}

std::vector<std::uint8_t> gif_start(int width, int height) {
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  put16(gif, width);
  put16(gif, height);
  gif.insert(gif.end(), {0x80, 0, 0});            // a global palette of 2 entries
  gif.insert(gif.end(), {255, 0, 0, 0, 0, 255});  // red, blue
  return gif;
}

Decoded decode_bytes(const std::vector<std::uint8_t> &bytes, imaging::Error *error = nullptr) {
  Decoded decoded;
  imaging::decode(bytes.data(), bytes.size(), {}, decoded, error);
  return decoded;
}

TEST(CodecGif, FirstFrameIsDrawnOntoATransparentScreen) {
  std::vector<std::uint8_t> gif = gif_start(3, 2);
  add_frame(gif, 1, 1, false);
  gif.push_back(0x3b);
  const Decoded d = decode_bytes(gif);
  ASSERT_EQ(d.pages.size(), 1u);
  const imaging::Bitmap &b = d.pages[0];
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.samples_per_pixel, 4);
  EXPECT_FALSE(b.premultiplied);
  EXPECT_EQ(pixel(b, 0, 0), kClear);
  EXPECT_EQ(pixel(b, 0, 1), kClear);
  EXPECT_EQ(pixel(b, 1, 1), kRed);
  EXPECT_EQ(pixel(b, 2, 1), kBlue);
}

TEST(CodecGif, TransparentIndexHasAlphaZero) {
  std::vector<std::uint8_t> gif = gif_start(2, 1);
  add_frame(gif, 0, 0, true);
  gif.push_back(0x3b);
  const Decoded d = decode_bytes(gif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(pixel(d.pages[0], 0, 0), kRed);
  EXPECT_EQ(pixel(d.pages[0], 1, 0).a, 0u);
}

TEST(CodecGif, FramePartsOutsideTheScreenAreClipped) {
  std::vector<std::uint8_t> gif = gif_start(2, 2);
  add_frame(gif, 1, 1, false);  // its blue pixel falls off the right edge
  gif.push_back(0x3b);
  const Decoded d = decode_bytes(gif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(pixel(d.pages[0], 1, 1), kRed);
  EXPECT_EQ(pixel(d.pages[0], 0, 1), kClear);
}

TEST(CodecGif, EveryFrameIsCountedButOnlyTheFirstIsShown) {
  std::vector<std::uint8_t> gif = gif_start(4, 1);
  add_frame(gif, 0, 0, false);
  add_frame(gif, 2, 0, false);
  add_frame(gif, 2, 0, true);
  gif.push_back(0x3b);
  const Decoded d = decode_bytes(gif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.frame_count, 3);
  EXPECT_EQ(pixel(d.pages[0], 2, 0), kClear);

  struct Case {
    const char *file;
    int frames;
  };
  const Case cases[] = {{"gif/iss634.gif", 42}, {"gif/chi.gif", 31}, {"gif/porsche.gif", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(decode_corpus(c.file).frame_count, c.frames);
  }
}

TEST(CodecGif, DamageAfterTheFirstFrameOnlyEndsTheCount) {
  std::vector<std::uint8_t> gif = gif_start(2, 1);
  add_frame(gif, 0, 0, false);
  add_frame(gif, 0, 0, false);
  gif.resize(gif.size() - 3);  // the second frame's data is cut short, and there is no trailer
  const Decoded d = decode_bytes(gif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.frame_count, 1);
}

TEST(CodecGif, DamageInTheFirstFrameFails) {
  std::vector<std::uint8_t> cut = gif_start(2, 1);
  add_frame(cut, 0, 0, false);
  cut.resize(cut.size() - 3);
  std::vector<std::uint8_t> no_frame = gif_start(2, 1);
  no_frame.push_back(0x3b);
  // Found by fuzzing: an empty first frame whose data giflib fails on without an error code.
  const std::vector<std::uint8_t> no_code = {
      'G',  'I',  'F',  '8',  '9',  'a',  0x03, 0x00, 0x01, 0x00, 0x91, 0x00, 0x00, 0x00,
      0xff, 0x18, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
      0x05, 0x0a, 0x00, 0x02, 0x00, 0x2c, 0x2a, 0x00, 0x02, 0x00, 0x2c, 0x01, 0x00, 0x00,
      0xe9, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4c, 0x01, 0xff, 0x00};
  for (const std::vector<std::uint8_t> &bytes : {cut, no_frame, no_code}) {
    imaging::Error error;
    const Decoded d = decode_bytes(bytes, &error);
    EXPECT_TRUE(d.pages.empty());
    EXPECT_EQ(error.message.rfind("GIF: ", 0), 0u) << error.message;
  }
}

TEST(CodecGif, InterlacedFramesEqualTheirPlainTwin) {
  const Decoded plain = decode_corpus("gif/treescap.gif");
  const Decoded interlaced = decode_corpus("gif/treescap-interlaced.gif");
  ASSERT_FALSE(plain.pages.empty());
  ASSERT_FALSE(interlaced.pages.empty());
  EXPECT_EQ(codec_test::max_difference(plain.pages[0], interlaced.pages[0]), 0u);
}

}  // namespace
