// TIFF pages whose stored rows are the decoded pixels: where the file says they are, the bytes
// there and the page's description are exactly what decode() gives; every other file (pages
// decode() would convert, turn, decompress or read from several places) is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "test_profiles.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imaging::Bitmap;
using imaging::ColorModel;

// A bitmap whose samples differ from row to row and pixel to pixel.
Bitmap Gradient(int width, int height, int bits, int samples, bool alpha, ColorModel model) {
  // The pixel description comes from allocate(), and a failure there is reported without leaving
  // this helper. A 16-bit page with alpha skips the block further down, so its premultiplied flag
  // stays as allocate() set it and its alpha samples hold pattern bytes.
  Bitmap b;
  EXPECT_TRUE(imaging::allocate(b, width, height, bits, samples, alpha, model));
  // The i / 13 term keeps rows apart. With i * 7 alone the bytes repeat after 256, which is one
  // packed row of the 64-pixel RGBA page, so its rows would be equal and a wrong offset by whole
  // rows would go unseen. Byte 13, for example, is 91 + 1 = 92.
  for (std::size_t i = 0; i < b.byte_size(); ++i) b.pixels[i] = std::uint8_t(i * 7 + i / 13);
  if (alpha && bits == 8) {
    b.premultiplied = true;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint8_t *p = b.row(y) + x * samples;
        p[samples - 1] = 255;  // opaque, so that premultiplied samples stay as they are
      }
    }
  }
  return b;
}

// The default is no compression, the form whose strips can hold the decoded pixels as they are. A
// failed encode is reported here, but the bytes are still returned, so the caller goes on with
// whatever was written.
Bytes Tiff(const std::vector<Bitmap> &pages, int compression = imaging::kTiffNone) {
  imaging::EncodeOptions options;
  options.tiff_compression = compression;
  imaging::EncodedBytes out;
  EXPECT_TRUE(imaging::encode_tiff(pages, options, out));
  return Bytes(out.begin(), out.end());
}

// Takes the bitmap by value, so the resolution and profile are set on a copy of the description
// and the caller's bitmap keeps its own. The profile is built for the bitmap's colour model.
Bitmap Tagged(Bitmap b, double dpi, qvxtest::TestProfile profile) {
  b.dpi_x = b.dpi_y = dpi;
  const Bytes icc = qvxtest::ProfileBytes(profile);
  b.profile = imaging::profile_from_bytes(icc.data(), icc.size(), b.model);
  EXPECT_TRUE(b.profile);
  return b;
}

// A copy of the file at an odd address, as a caller's buffer may be.
struct Shifted {
  // data points into this object's own storage, so the object has to outlive each use of data, and
  // a copied Shifted would still point into the one it was copied from.
  Bytes storage;
  const std::uint8_t *data;
  // One spare byte goes in front of the file. The vector's block starts at an aligned, even
  // address, so the file begins at an odd one.
  explicit Shifted(const Bytes &file) : storage(file.size() + 1) {
    std::memcpy(storage.data() + 1, file.data(), file.size());
    data = storage.data() + 1;
  }
};

// decode() serves as the reference: the description that tiff_pixels_in_place() gives must match
// the decoded page field by field, and the file's bytes at the offset must match its pixels.
TEST(CodecTiffInPlace, StoredRowsAreThePagesPixels) {
  const struct {
    const char *what;
    Bytes file;
  } cases[] = {
      {"RGB", Tiff({Gradient(37, 23, 8, 3, false, ColorModel::RGB)})},
      {"premultiplied RGBA, as drawings are written",
       Tiff({Gradient(64, 40, 8, 4, true, ColorModel::RGB)})},
      {"grey", Tiff({Gradient(19, 7, 8, 1, false, ColorModel::Gray)})},
      {"16-bit RGBA", Tiff({Gradient(9, 5, 16, 4, true, ColorModel::RGB)})},
      {"many strips of rows", Tiff({Gradient(3000, 40, 8, 3, false, ColorModel::RGB)})},
      {"a resolution and a profile", Tiff({Tagged(Gradient(8, 8, 8, 3, false, ColorModel::RGB), 144,
                                                  qvxtest::TestProfile::AdobeRgb)})},
      {"one row", Tiff({Gradient(50, 1, 8, 3, false, ColorModel::RGB)})},
      {"written by another", codec_test::tiff_file(4, 2, {}, {1, 2, 3, 4, 5, 6, 7, 8})},
      // libtiff reads the rows on past a byte count that stops short, and so does decode()
      {"a byte count short of the rows", codec_test::tiff_file(4, 2, {}, {1, 2, 3, 4, 5, 6})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    imaging::Decoded decoded;
    ASSERT_TRUE(imaging::decode(c.file.data(), c.file.size(), {}, decoded));
    const Bitmap &page = decoded.pages.front();
    Bitmap shape;
    std::size_t offset = 0;
    ASSERT_TRUE(imaging::tiff_pixels_in_place(c.file.data(), c.file.size(), shape, offset));
    // The call describes the page without allocating or copying; the caller reaches the pixels
    // through the offset alone.
    EXPECT_FALSE(shape.pixels);
    EXPECT_EQ(shape.width, page.width);
    EXPECT_EQ(shape.height, page.height);
    EXPECT_EQ(shape.bits_per_sample, page.bits_per_sample);
    EXPECT_EQ(shape.samples_per_pixel, page.samples_per_pixel);
    EXPECT_EQ(shape.has_alpha, page.has_alpha);
    EXPECT_EQ(shape.premultiplied, page.premultiplied);
    EXPECT_EQ(shape.model, page.model);
    // Equal strides are what let the pixels be compared below as one block instead of row by row.
    EXPECT_EQ(shape.bytes_per_row, page.bytes_per_row);
    EXPECT_DOUBLE_EQ(shape.dpi_x, page.dpi_x);
    EXPECT_DOUBLE_EQ(shape.dpi_y, page.dpi_y);
    // Both sides have a profile or neither has; the dereference of shape.profile below depends on
    // this.
    ASSERT_EQ(bool(shape.profile), bool(page.profile));
    if (page.profile) {
      EXPECT_EQ(shape.profile->bytes, page.profile->bytes);
    }
    // The block has to end inside the file before memcmp may read it. In the short byte count case
    // the page needs 4 × 2 = 8 bytes though 6 were given, so the last two come from what follows
    // in the file.
    ASSERT_LE(offset + page.byte_size(), c.file.size());
    EXPECT_EQ(std::memcmp(c.file.data() + offset, page.pixels.get(), page.byte_size()), 0);
  }
}

TEST(CodecTiffInPlace, PagesTheDecoderWouldChangeOrGatherAreRefused) {
  const Bitmap rgb = Gradient(37, 23, 8, 3, false, ColorModel::RGB);
  const Bytes lzw = Tiff({rgb}, imaging::kTiffLZW);
  const Bytes sixteen = Tiff({Gradient(9, 5, 16, 3, false, ColorModel::RGB)});
  // The table below keeps a bare pointer into this copy, so it has to live until the loop ends.
  const Shifted odd_sixteen(sixteen);
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  // The same file is accepted by the test above as "written by another", so in the "cut short"
  // case the missing 40 bytes are the reason for the refusal. The "turned" case likewise differs
  // from it by its orientation entry.
  const Bytes whole = codec_test::tiff_file(4, 2, {}, eight);
  const struct {
    const char *what;
    const std::uint8_t *data;
    std::size_t size;
    Bytes file;  // when data is nil
  } cases[] = {
      {"LZW", nullptr, 0, lzw},
      {"PackBits", nullptr, 0, Tiff({rgb}, imaging::kTiffPackBits)},
      {"two pages", nullptr, 0, Tiff({rgb, rgb})},
      {"turned", nullptr, 0, codec_test::tiff_file(4, 2, {{274, 3, 3}}, eight)},
      {"cut short", whole.data(), whole.size() - 40, {}},
      {"16-bit samples at an odd address", odd_sixteen.data, sixteen.size(), {}},
      {"not a TIFF", nullptr, 0, Bytes{'P', '6', '\n'}},
      {"nothing", nullptr, 0, Bytes{}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Rows with a pointer use it with their own size, and the others use the bytes they hold. For
    // "nothing" that is an empty vector, so the pointer may be null with a size of 0, and the call
    // has to refuse it without reading.
    const std::uint8_t *data = c.data != nullptr ? c.data : c.file.data();
    const std::size_t size = c.data != nullptr ? c.size : c.file.size();
    Bitmap shape;
    std::size_t offset = 0;
    EXPECT_FALSE(imaging::tiff_pixels_in_place(data, size, shape, offset));
  }
}

}  // namespace
