// The PNG writer's image data against libpng's own writer: the same filter bytes row for row
// (the same choice of filter), one valid zlib stream however many blocks the rows were cut
// into, and the same file whatever the number of threads.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/codecs.hpp"
#include "imaging/parallel.hpp"

namespace {

using imaging::Bitmap;
using imaging::ColorModel;
using Bytes = std::vector<std::uint8_t>;

// A photo-like bitmap: gradients with noise, so that rows choose different filters.
Bitmap photo(std::int32_t w, std::int32_t h, int bits, ColorModel model, bool alpha) {
  Bitmap b;
  const int colours = model == ColorModel::Gray ? 1 : 3;
  EXPECT_TRUE(imaging::allocate(b, w, h, bits, colours + (alpha ? 1 : 0), alpha, model));
  // The generator is seeded from the size alone, so one size gives the same noise on every run:
  // 200 by 150 seeds with 200 * 31 + 150 = 6350.
  std::mt19937 random(std::uint32_t(w * 31 + h));
  const int n = b.samples_per_pixel;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      for (int s = 0; s < n; ++s) {
        // Smooth on the left, noisy on the right, flat in a band: each filter wins somewhere.
        const std::uint32_t smooth = std::uint32_t(x * (s + 2) * 40 + y * 90);
        const std::uint32_t noise = x > w / 2 ? random() % 6000 : 0;
        // Rows 0 to 15, 80 to 95 and so on are flat at 30000. A bitmap one row high is therefore
        // flat in its colour samples.
        std::uint32_t v = (y / 16) % 5 == 0 ? 30000 : (smooth + noise) % 65536;
        // Alpha, the last sample, repeats every seven pixels from 65535 down to 64935, which in 8
        // bits is 255 down to 253.
        if (alpha && s == n - 1) v = 65535 - (x % 7) * 100;
        const std::size_t i = std::size_t(x) * n + s;
        if (bits == 16) {
          const std::uint16_t v16 = std::uint16_t(v);
          // 16-bit samples are stored in the machine's own byte order, which libpng_file has to
          // allow for.
          std::memcpy(b.row(y) + i * 2, &v16, 2);
        } else {
          b.row(y)[i] = std::uint8_t(v >> 8);
        }
      }
    }
  }
  return b;
}

void to_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng's own file of the bitmap, at its default settings.
Bytes libpng_file(const Bitmap &b) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here. The empty result then gives image_data no chunks
  // to read, so its stream_ok stays false and the calling test fails too.
  if (setjmp(png_jmpbuf(png)) != 0) {
    ADD_FAILURE() << "libpng failed";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, to_bytes, nullptr);
  const int type = (b.model == ColorModel::Gray ? 0 : PNG_COLOR_MASK_COLOR) |
                   (b.has_alpha ? PNG_COLOR_MASK_ALPHA : 0);
  png_set_IHDR(png, info, b.width, b.height, b.bits_per_sample, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // PNG stores 16-bit samples high byte first, so a little-endian machine has to swap them. The
  // swap is asked for after the header is written and before the first row.
  if (b.bits_per_sample == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  for (std::int32_t y = 0; y < b.height; ++y) png_write_row(png, b.row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct ImageData {
  Bytes inflated;  // the filtered rows
  int idat_chunks = 0;
  bool stream_ok = false;  // inflate reached the end with the Adler-32 checked
};

// The IDAT chunks' data joined and inflated, checking every chunk's CRC on the way.
ImageData image_data(const Bytes &file) {
  ImageData d;
  Bytes stream;
  // The walk starts after the 8-byte signature. A chunk is 12 bytes plus its data (length, type
  // and CRC take 4 each), so a 13-byte IHDR at 8 puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length =
        std::uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    const std::uint8_t *type = file.data() + at + 4;
    const std::uint32_t crc = std::uint32_t(file[at + 8 + length]) << 24 |
                              file[at + 9 + length] << 16 | file[at + 10 + length] << 8 |
                              file[at + 11 + length];
    // The CRC covers the type and the data but not the length field.
    EXPECT_EQ(crc32(0, type, 4 + length), crc) << "chunk at " << at;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      // One zlib stream may be cut anywhere between IDAT chunks, so the pieces are joined before
      // inflating.
      stream.insert(stream.end(), type + 4, type + 4 + length);
      ++d.idat_chunks;
    }
    at += 12 + length;
  }
  z_stream z{};
  inflateInit(&z);
  z.next_in = stream.data();
  z.avail_in = uInt(stream.size());
  Bytes buffer(1 << 16);
  int status = Z_OK;
  // The loop runs while inflate makes progress. A stream that is cut short ends it with
  // Z_BUF_ERROR and a damaged one with Z_DATA_ERROR, so neither can keep it turning.
  while (status == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = uInt(buffer.size());
    status = inflate(&z, Z_NO_FLUSH);
    d.inflated.insert(d.inflated.end(), buffer.data(), buffer.data() + buffer.size() - z.avail_out);
  }
  // Input left over after the end of the stream also counts as a failure, so a second stream
  // appended to the first would be noticed.
  d.stream_ok = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return d;
}

Bytes encode_png(const Bitmap &b) {
  imaging::EncodedBytes out;
  imaging::Error error;
  EXPECT_TRUE(imaging::encode(imaging::Format::PNG, b, {}, out, &error)) << error.message;
  return {out.begin(), out.end()};
}

struct Case {
  const char *name;
  std::int32_t width, height;
  int bits;
  ColorModel model;
  bool alpha;
  bool blocks;  // large enough to be cut into blocks
};

// The uncut cases hold at most 90,000 bytes of pixels (200 * 150 * 3). The cut ones start at
// 624,000 (300 * 260 * 8), and the last has rows of 300,000 bytes each.
const Case kCases[] = {
    {"rgb 8, one block", 200, 150, 8, ColorModel::RGB, false, false},
    {"rgb 8, blocks", 640, 400, 8, ColorModel::RGB, false, true},
    {"rgba 16, blocks", 300, 260, 16, ColorModel::RGB, true, true},
    {"grey 8, narrow rows, blocks", 40, 20000, 8, ColorModel::Gray, false, true},
    {"grey+alpha 8, one wide row", 9000, 1, 8, ColorModel::Gray, true, false},
    {"grey 16, one pixel wide", 1, 3000, 16, ColorModel::Gray, false, false},
    {"rgb 8, rows wider than a block", 100000, 4, 8, ColorModel::RGB, false, true},
};

TEST(CodecPngBlocks, FilterBytesAreLibpngsAndTheStreamIsValid) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const Bitmap b = photo(c.width, c.height, c.bits, c.model, c.alpha);
    const ImageData ours = image_data(encode_png(b));
    const ImageData theirs = image_data(libpng_file(b));
    ASSERT_TRUE(ours.stream_ok);
    ASSERT_TRUE(theirs.stream_ok);
    // The inflated bytes are compared, not the files, because the two writers may compress the
    // same rows differently. Each row starts with its filter byte, so a different choice of filter
    // shows here.
    EXPECT_TRUE(ours.inflated == theirs.inflated);
    // Only our own chunk count is checked, and only for the large cases.
    if (c.blocks) {
      EXPECT_GT(ours.idat_chunks, 1);
    }
  }
}

TEST(CodecPngBlocks, LargeImagesDecodeToTheirPixels) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const Bitmap b = photo(c.width, c.height, c.bits, c.model, c.alpha);
    const Bytes file = encode_png(b);
    imaging::Decoded d;
    imaging::Error error;
    ASSERT_TRUE(imaging::decode(file.data(), file.size(), {}, d, &error)) << error.message;
    const Bitmap &back = d.pages.at(0);
    // The sizes and the row length must agree first, since the memcmp below reads b.bytes_per_row
    // bytes from both bitmaps.
    ASSERT_EQ(back.width, b.width);
    ASSERT_EQ(back.height, b.height);
    ASSERT_EQ(back.bytes_per_row, b.bytes_per_row);
    for (std::int32_t y = 0; y < b.height; ++y) {
      ASSERT_EQ(std::memcmp(back.row(y), b.row(y), b.bytes_per_row), 0) << "row " << y;
    }
  }
}

TEST(CodecPngBlocks, TheFileIsTheSameOnOneThreadOrMany) {
  const Bitmap b = photo(800, 600, 8, ColorModel::RGB, true);
  // The limit is set outside the encode call and outlasts it. It goes back to 0 before the
  // comparison, so a mismatch cannot leave later tests running with six workers.
  imaging::set_worker_limit(1);
  const Bytes one = encode_png(b);
  imaging::set_worker_limit(6);
  const Bytes many = encode_png(b);
  imaging::set_worker_limit(0);
  EXPECT_TRUE(one == many);
}

}  // namespace
