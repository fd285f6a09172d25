/*
 * Builds small PNG and TIFF files byte by byte, and reads bitmaps of different depths and models
 * on one common scale so that tests can compare them. A PNG grows in layers: png_file starts from
 * png_header, adds the caller's chunks and wraps the scanlines with zlib_stored, while png_chunk
 * gives each part its length and CRC. In the other direction sample16 widens one sample, pixel
 * makes straight RGBA of it, and max_difference compares two bitmaps through pixel. The checksums
 * are computed here, so the files do not depend on zlib.
 */
#include "codec_test_support.hpp"

#include "made_photos.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace codec_test {

namespace {

std::uint32_t sample16(const imaging::Bitmap &b, std::int32_t x, std::int32_t y, int s) {
  const std::uint8_t *row = b.row(y);
  const std::int64_t i = std::int64_t(x) * b.samples_per_pixel + s;
  if (b.bits_per_sample == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + i * 2, 2);
    return v;
  }
  // 257 spreads 8 bits over the whole range: 255 becomes 65535 and 128 becomes 32896.
  if (b.bits_per_sample == 8) return row[i] * 257u;
  // One-bit samples are packed from the high bit down, so sample 10 is bit 5 of byte 1.
  return ((row[i >> 3] >> (7 - (i & 7))) & 1) ? 65535u : 0u;
}

std::uint32_t crc32(const std::uint8_t *data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the constant
    // is mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t> &data) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs once even for empty data, because a deflate stream needs a final block.
  do {
    // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465. Only the
    // last one carries the final flag.
    const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
    out.push_back(at + n == data.size() ? 1 : 0);
    out.insert(out.end(),
               {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
    out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    at += n;
  } while (at < data.size());
  // The Adler-32 is taken over the uncompressed bytes and written high byte first, unlike the
  // block lengths. A single byte 5 gives a = 6 and b = 6, so 0x00060006.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(out, b << 16 | a);
  return out;
}

}  // namespace

void put_be32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

std::string corpus_dir() {
  const char *env = std::getenv("QVX_CORPUS");
  // A variable that is set but empty counts as not set.
  return env != nullptr && *env != '\0' ? env : "../shared/corpus";
}

std::vector<std::uint8_t> corpus_file(const std::string &relative_path) {
  std::ifstream in(corpus_dir() + "/" + relative_path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

imaging::Decoded decode_corpus(const std::string &relative_path,
                               const imaging::DecodeOptions &options) {
  const std::vector<std::uint8_t> bytes = corpus_file(relative_path);
  imaging::Decoded decoded;
  imaging::Error error;
  // ASSERT_TRUE needs a function that returns void, so a failure is recorded here and the caller
  // still gets the result, perhaps without pages.
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), options, decoded, &error))
      << relative_path << ": " << error.message;
  return decoded;
}

void expect_well_formed(const imaging::Bitmap &b) {
  ASSERT_NE(b.pixels, nullptr);
  EXPECT_TRUE(imaging::dimensions_allowed(b.width, b.height));
  EXPECT_TRUE(b.bits_per_sample == 1 || b.bits_per_sample == 8 || b.bits_per_sample == 16);
  const int colours = b.model == imaging::ColorModel::Gray  ? 1
                      : b.model == imaging::ColorModel::RGB ? 3
                                                            : 4;
  EXPECT_EQ(b.samples_per_pixel, colours + (b.has_alpha ? 1 : 0));
  // Rows are rounded up to whole bytes: 13 one-bit pixels take 2.
  EXPECT_EQ(b.bytes_per_row, (std::int64_t(b.width) * b.bits_per_pixel() + 7) / 8);
  EXPECT_GT(b.dpi_x, 0);
  EXPECT_GT(b.dpi_y, 0);
}

Rgba pixel(const imaging::Bitmap &b, std::int32_t x, std::int32_t y) {
  const std::uint32_t a = b.has_alpha ? sample16(b, x, y, b.samples_per_pixel - 1) : 65535u;
  auto straight = [&](std::uint32_t c) {
    if (!b.premultiplied || !b.has_alpha) return c;
    // Divides the alpha back out, rounding to nearest: 16384 at alpha 32768 gives 32768. A colour
    // above its alpha is capped, and zero alpha gives black. The largest sum, 65535 * 65535 +
    // 32767, still fits in 32 bits.
    return a == 0 ? 0u : std::min(65535u, (c * 65535u + a / 2) / a);
  };
  if (b.model == imaging::ColorModel::Gray) {
    const std::uint32_t g = straight(sample16(b, x, y, 0));
    return {g, g, g, a};
  }
  std::uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = straight(sample16(b, x, y, i));
  if (b.model == imaging::ColorModel::CMYK) {
    const std::uint32_t k = sample16(b, x, y, 3);
    // The plain ink formula, with no profile: no ink is full light, and full black gives 0
    // whatever the other inks.
    for (std::uint32_t &v : c) v = std::uint32_t(std::uint64_t(65535 - v) * (65535 - k) / 65535);
  }
  return {c[0], c[1], c[2], a};
}

std::uint32_t max_difference(const imaging::Bitmap &a, const imaging::Bitmap &b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  std::uint32_t most = 0;
  // A size mismatch has already failed the test, but the loop goes on, so it keeps to the area
  // both bitmaps have.
  for (std::int32_t y = 0; y < std::min(a.height, b.height); ++y) {
    for (std::int32_t x = 0; x < std::min(a.width, b.width); ++x) {
      const Rgba p = pixel(a, x, y), q = pixel(b, x, y);
      for (auto [u, v] : {std::pair{p.r, q.r}, {p.g, q.g}, {p.b, q.b}, {p.a, q.a}}) {
        most = std::max(most, u > v ? u - v : v - u);
      }
    }
  }
  return most;
}

std::vector<std::uint8_t> png_chunk(const char type[4], const std::vector<std::uint8_t> &data) {
  std::vector<std::uint8_t> chunk;
  put_be32(chunk, std::uint32_t(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC leaves out the 4 length bytes at the front.
  put_be32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
  return chunk;
}

std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, int bit_depth,
                                     int colour_type) {
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  // The three zeros are the compression method, the filter method and no interlacing.
  ihdr.insert(ihdr.end(), {std::uint8_t(bit_depth), std::uint8_t(colour_type), 0, 0, 0});
  const std::vector<std::uint8_t> chunk = png_chunk("IHDR", ihdr);
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height, int bit_depth,
                                   int colour_type,
                                   const std::vector<std::vector<std::uint8_t>> &chunks,
                                   const std::vector<std::uint8_t> &scanlines) {
  std::vector<std::uint8_t> file = png_header(width, height, bit_depth, colour_type);
  for (const std::vector<std::uint8_t> &chunk : chunks)
    file.insert(file.end(), chunk.begin(), chunk.end());
  for (const std::vector<std::uint8_t> &chunk :
       {png_chunk("IDAT", zlib_stored(scanlines)), png_chunk("IEND", {})}) {
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

std::vector<std::uint8_t> tiff_file(std::uint32_t width, std::uint32_t height,
                                    std::vector<TiffEntry> entries,
                                    const std::vector<std::uint8_t> &pixels) {
  const std::uint32_t pixel_at = 8;  // where tiff_structure puts the pixels
  // Each entry is tag, field type (3 for 16 bits, 4 for 32) and value. Rows per strip equals the
  // height, so one strip holds the whole image, and its offset must match where the pixels really
  // land.
  entries.insert(entries.end(), {{256, 4, width},
                                 {257, 4, height},
                                 {258, 3, 8},
                                 {259, 3, 1},
                                 {262, 3, 1},
                                 {273, 4, pixel_at},
                                 {278, 4, height},
                                 {279, 4, std::uint32_t(pixels.size())}});
  return qvxtest::TiffStructure(std::move(entries), pixels);
}

}  // namespace codec_test
