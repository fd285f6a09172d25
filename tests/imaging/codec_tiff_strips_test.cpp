// TIFF pages large enough for their strips to be compressed on several threads: the file is
// the same on one thread or many, and the lossless codecs give back every pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/codecs.hpp"
#include "imaging/parallel.hpp"

namespace {

using imaging::Bitmap;
using Bytes = std::vector<std::uint8_t>;

Bitmap noisy_page(std::int32_t w, std::int32_t h, int seed) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, w, h, 8, 3, false, imaging::ColorModel::RGB));
  // The generator starts from the seed alone, so a page with the same size and seed has the same
  // pixels on each run, which the comparison of two encodings relies on.
  std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t i = 0; i < w * 3; ++i) {
      state = state * 1664525u + 1013904223u;
      // A slow diagonal ramp plus the top three bits of the generator, 0 to 7. The three samples
      // of a pixel share the ramp: at x = 100, y = 20 each is 30 plus its own noise. Sums past 255
      // wrap.
      b.row(y)[i] = std::uint8_t((i / 3 + y) / 4 + (state >> 29));
    }
  }
  return b;
}

Bytes encode_pages(const std::vector<Bitmap> &pages, int compression, unsigned threads) {
  imaging::set_worker_limit(threads);
  imaging::EncodeOptions options;
  options.tiff_compression = compression;
  options.quality = 0.8f;
  imaging::EncodedBytes out;
  imaging::Error error;
  EXPECT_TRUE(imaging::encode_tiff(pages, options, out, &error)) << error.message;
  // The worker limit is shared by the whole process, so it is put back to the default before
  // returning, or later tests would run under this one.
  imaging::set_worker_limit(0);
  return {out.begin(), out.end()};
}

TEST(CodecTiffStrips, SameFileOnOneThreadOrManyAndLosslessPagesRoundTrip) {
  const std::vector<Bitmap> pages = {noisy_page(700, 500, 1), noisy_page(333, 1201, 2)};
  const struct {
    const char *name;
    int code;
    bool lossless;
  } kCodecs[] = {{"LZW", imaging::kTiffLZW, true},
                 {"PackBits", imaging::kTiffPackBits, true},
                 {"JPEG", imaging::kTiffJPEG, false}};
  for (const auto &codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    const Bytes one = encode_pages(pages, codec.code, 1);
    const Bytes many = encode_pages(pages, codec.code, 6);
    // Byte equality means strip order and offsets may not depend on which thread finishes first.
    // It also makes decoding one of the two files enough.
    EXPECT_TRUE(one == many);
    imaging::Decoded d;
    imaging::Error error;
    ASSERT_TRUE(imaging::decode(many.data(), many.size(), {}, d, &error)) << error.message;
    ASSERT_EQ(d.pages.size(), pages.size());
    // JPEG changes sample values, so for it the check ends with the page count.
    if (!codec.lossless) continue;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      for (std::int32_t y = 0; y < pages[p].height; ++y) {
        ASSERT_EQ(std::memcmp(d.pages[p].row(y), pages[p].row(y), pages[p].bytes_per_row), 0)
            << "page " << p << " row " << y;
      }
    }
  }
}

}  // namespace
