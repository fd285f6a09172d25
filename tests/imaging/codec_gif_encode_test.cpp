// The GIF writer on pictures large enough for its palette to be chosen from a sample and its
// pixels to be mapped in bands: palette quality on a photo, the nearest colour where nothing
// is diffused, transparency, tiny pictures, and the same file however many threads run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"
#include "imaging/parallel.hpp"

namespace {

using codec_test::pixel;
using imaging::Bitmap;
using imaging::ColorModel;
using imaging::Decoded;
using imaging::EncodeOptions;
using imaging::Format;

Bitmap rgb(std::int32_t w, std::int32_t h, bool alpha = false) {
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, w, h, 8, alpha ? 4 : 3, alpha, ColorModel::RGB));
  return b;
}

// The corpus's flower photo (480 × 360) at twice its size, bilinearly: 691 200 pixels, more
// than the writer chooses its palette from and more than one band.
Bitmap photo() {
  const Decoded d = codec_test::decode_corpus("jpeg/flower.jpg");
  const Bitmap &s = d.pages.at(0);
  Bitmap b = rgb(s.width * 2, s.height * 2);
  for (std::int32_t y = 0; y < b.height; ++y) {
    const double sy = std::max(0.0, (y + 0.5) / 2 - 0.5);
    const std::int32_t y0 = std::min(std::int32_t(sy), s.height - 1);
    const std::int32_t y1 = std::min(y0 + 1, s.height - 1);
    for (std::int32_t x = 0; x < b.width; ++x) {
      const double sx = std::max(0.0, (x + 0.5) / 2 - 0.5);
      const std::int32_t x0 = std::min(std::int32_t(sx), s.width - 1);
      const std::int32_t x1 = std::min(x0 + 1, s.width - 1);
      const double fx = sx - x0, fy = sy - y0;
      const codec_test::Rgba c[4] = {pixel(s, x0, y0), pixel(s, x1, y0), pixel(s, x0, y1),
                                     pixel(s, x1, y1)};
      const std::uint32_t codec_test::Rgba::*channels[3] = {
          &codec_test::Rgba::r, &codec_test::Rgba::g, &codec_test::Rgba::b};
      for (int k = 0; k < 3; ++k) {
        const auto m = channels[k];
        const double v = (c[0].*m * (1 - fx) + c[1].*m * fx) * (1 - fy) +
                         (c[2].*m * (1 - fx) + c[3].*m * fx) * fy;
        b.row(y)[x * 3 + k] = std::uint8_t(std::lround(v / 257));
      }
    }
  }
  return b;
}

std::vector<std::uint8_t> encode_gif(const Bitmap &b, const EncodeOptions &options = {}) {
  imaging::EncodedBytes out;
  imaging::Error error;
  EXPECT_TRUE(imaging::encode(Format::GIF, b, options, out, &error)) << error.message;
  return std::vector<std::uint8_t>(out.data(), out.data() + out.size());
}

Bitmap decode_gif(const std::vector<std::uint8_t> &bytes) {
  Decoded d;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error)) << error.message;
  EXPECT_EQ(d.format, Format::GIF);
  return d.pages.empty() ? Bitmap{} : d.pages[0];
}

double psnr(const Bitmap &source, const Bitmap &gif) {
  double sum = 0;
  for (std::int32_t y = 0; y < source.height; ++y) {
    for (std::int32_t x = 0; x < source.width; ++x) {
      const codec_test::Rgba a = pixel(source, x, y), b = pixel(gif, x, y);
      for (double d : {double(a.r) - b.r, double(a.g) - b.g, double(a.b) - b.b}) {
        sum += (d / 257) * (d / 257);
      }
    }
  }
  const double mse = sum / (double(source.width) * source.height * 3);
  return 10 * std::log10(255.0 * 255.0 / mse);
}

// Restores the pool's limit after a test that sets it.
struct WorkerLimit {
  explicit WorkerLimit(unsigned threads) { imaging::set_worker_limit(threads); }
  ~WorkerLimit() { imaging::set_worker_limit(0); }
};

// A vertical gradient between two colours over 864 rows: some 200 levels a channel, each on a
// few rows, where a palette short of steps shows as bands.
Bitmap gradient() {
  Bitmap b = rgb(1536, 864);
  const int top[3] = {16, 32, 48}, bottom[3] = {224, 192, 160};
  for (std::int32_t y = 0; y < b.height; ++y) {
    for (int k = 0; k < 3; ++k) {
      const double v = top[k] + double(bottom[k] - top[k]) * y / (b.height - 1);
      for (std::int32_t x = 0; x < b.width; ++x) b.row(y)[x * 3 + k] = std::uint8_t(std::lround(v));
    }
  }
  return b;
}

// The floors are what the writer measured before its palette came from a sample and its
// pixels were mapped in bands (libimagequant's palette from every pixel, and its own remapping
// and dithering), less 0.5 dB.
TEST(CodecGifEncode, PaletteQualityKept) {
  struct Case {
    const char *name;
    Bitmap (*make)();
    double before;  // dB
  };
  for (const Case &c : {Case{"photo", photo, 35.59}, Case{"gradient", gradient, 59.28}}) {
    SCOPED_TRACE(c.name);
    const Bitmap source = c.make();
    const Bitmap gif = decode_gif(encode_gif(source));
    ASSERT_EQ(gif.width, source.width);
    ASSERT_EQ(gif.height, source.height);
    EXPECT_GT(psnr(source, gif), c.before - 0.5);
  }
}

// Random colours: every pixel differs a lot from its neighbours, so no error is diffused and
// each pixel must take the palette colour nearest to it (ties aside), over every band.
TEST(CodecGifEncode, BusyPixelsTakeTheNearestColour) {
  Bitmap source = rgb(700, 500);
  std::mt19937 random(7);
  for (std::int32_t y = 0; y < source.height; ++y) {
    for (std::int32_t x = 0; x < source.width * 3; ++x)
      source.row(y)[x] = std::uint8_t(random() >> 24);
  }
  const Bitmap gif = decode_gif(encode_gif(source));
  std::set<std::array<int, 3>> used;
  for (std::int32_t y = 0; y < gif.height; ++y) {
    for (std::int32_t x = 0; x < gif.width; ++x) {
      const codec_test::Rgba c = pixel(gif, x, y);
      used.insert({int(c.r / 257), int(c.g / 257), int(c.b / 257)});
    }
  }
  ASSERT_GT(used.size(), 200u);
  int wrong = 0;
  for (std::int32_t y = 0; y < source.height; ++y) {
    for (std::int32_t x = 0; x < source.width; ++x) {
      const std::uint8_t *s = source.row(y) + x * 3;
      auto distance = [&](const std::array<int, 3> &c) {
        return (c[0] - s[0]) * (c[0] - s[0]) + (c[1] - s[1]) * (c[1] - s[1]) +
               (c[2] - s[2]) * (c[2] - s[2]);
      };
      int best = 1 << 30;
      for (const std::array<int, 3> &c : used) best = std::min(best, distance(c));
      const codec_test::Rgba g = pixel(gif, x, y);
      if (distance({int(g.r / 257), int(g.g / 257), int(g.b / 257)}) != best) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The photo with clear pixels in every fourth column of its top row (columns 1, 5, 9...,
// which the palette's sample of this picture passes over), with or without a clear corner
// block the sample sees: with transparency asked for,
// exactly the pixels under half alpha come out clear; without, none does.
Bitmap photo_with_clear_pixels(bool corner) {
  const Bitmap opaque = photo();
  Bitmap b = rgb(opaque.width, opaque.height, true);
  for (std::int32_t y = 0; y < b.height; ++y) {
    for (std::int32_t x = 0; x < b.width; ++x) {
      std::uint8_t *p = b.row(y) + x * 4;
      const bool in_row = y == 0 && x % 4 == 1;
      const bool in_corner = corner && x >= b.width - 40 && y >= b.height - 30;
      std::memcpy(p, opaque.row(y) + x * 3, 3);
      p[3] = in_row ? 20 : in_corner ? 0 : 255;
      if (in_row || in_corner) std::memset(p, 0, 3);  // premultiplied
    }
  }
  return b;
}

TEST(CodecGifEncode, TransparencyOnLargePictures) {
  struct Case {
    bool corner, transparency;
  };
  for (const Case &c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.corner ? "corner, " : "") +
                 (c.transparency ? "transparency" : "opaque"));
    const Bitmap source = photo_with_clear_pixels(c.corner);
    EncodeOptions options;
    options.gif_transparency = c.transparency;
    const Bitmap gif = decode_gif(encode_gif(source, options));
    int mismatched = 0;
    for (std::int32_t y = 0; y < source.height; ++y) {
      for (std::int32_t x = 0; x < source.width; ++x) {
        const bool clear = c.transparency && source.row(y)[x * 4 + 3] < 128;
        if (pixel(gif, x, y).a != (clear ? 0u : 65535u)) ++mismatched;
      }
    }
    EXPECT_EQ(mismatched, 0);
  }
}

TEST(CodecGifEncode, SameFileOnOneThreadAndOnMany) {
  const Bitmap opaque = photo();
  const Bitmap with_alpha = photo_with_clear_pixels(true);
  EncodeOptions transparent;
  transparent.gif_transparency = true;
  struct Case {
    const char *name;
    const Bitmap *bitmap;
    EncodeOptions options;
  };
  for (const Case &c :
       {Case{"photo", &opaque, {}}, Case{"photo with clear pixels", &with_alpha, transparent}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> one, many;
    {
      WorkerLimit limit(1);
      one = encode_gif(*c.bitmap, c.options);
    }
    {
      WorkerLimit limit(7);
      many = encode_gif(*c.bitmap, c.options);
    }
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one == many);
  }
}

TEST(CodecGifEncode, TinyPictures) {
  struct Case {
    std::int32_t width, height;
  };
  for (const Case &c : {Case{1, 1}, Case{1, 7}, Case{9, 1}, Case{2, 2}, Case{5, 65535}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Bitmap source = rgb(c.width, c.height);
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        const std::uint8_t colour[3] = {std::uint8_t(200 * ((x + y) % 2)), 90, 30};
        std::memcpy(source.row(y) + x * 3, colour, 3);
      }
    }
    const Bitmap gif = decode_gif(encode_gif(source));
    ASSERT_EQ(gif.width, c.width);
    ASSERT_EQ(gif.height, c.height);
    EXPECT_LE(codec_test::max_difference(source, gif), 257u);
  }
}

}  // namespace
