// JPEG decoding: EXIF orientation applied or not, DCT-scaled decoding, colour spaces (grey,
// RGB, Adobe CMYK and YCCK), JFIF resolution, arithmetic coding, and clean failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using codec_test::corpus_file;
using codec_test::decode_corpus;
using codec_test::pixel;
using imaging::Decoded;
using imaging::DecodeOptions;

// An APP1 segment holding a little-endian EXIF structure whose IFD0 has only Orientation.
std::vector<std::uint8_t> exif_segment(std::uint16_t orientation) {
  // The APP1 identifier; a TIFF header with IFD0 at offset 8; one entry: Orientation (0x0112),
  // SHORT, count 1, the value; no next IFD.
  const std::uint8_t exif[] = {'E', 'x',  'i',  'f', 0,
                               0,   'I',  'I',  42,  0,
                               8,   0,    0,    0,   1,
                               0,   0x12, 0x01, 3,   0,
                               1,   0,    0,    0,   std::uint8_t(orientation),
                               0,   0,    0,    0,   0,
                               0,   0};
  // The 32 bytes of the array plus the 2 bytes of the length field itself, which JPEG counts in a
  // segment's length while leaving out the marker: 34, written as 0x00, 0x22.
  const std::size_t length = sizeof exif + 2;
  // Segment lengths are big-endian, high byte first, although the EXIF data inside this segment is
  // little-endian.
  std::vector<std::uint8_t> segment = {0xff, 0xe1, std::uint8_t(length >> 8), std::uint8_t(length)};
  segment.insert(segment.end(), std::begin(exif), std::end(exif));
  return segment;
}

// testorig.jpg (227 × 149) with an EXIF orientation spliced in after SOI.
std::vector<std::uint8_t> oriented_jpeg(std::uint16_t orientation) {
  std::vector<std::uint8_t> bytes = corpus_file("jpeg/testorig.jpg");
  const std::vector<std::uint8_t> segment = exif_segment(orientation);
  // The first two bytes are the SOI marker, which has to stay in front. Placed directly after it,
  // the new segment comes before every segment the file already had.
  bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
  return bytes;
}

// Decodes a buffer that is expected to be valid. An ASSERT needs a void function, so a failure is
// recorded with EXPECT and the result is returned all the same; callers therefore check that pages
// is not empty before they index it.
Decoded decode_bytes(const std::vector<std::uint8_t> &bytes, const DecodeOptions &options) {
  Decoded decoded;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), options, decoded, &error))
      << error.message;
  return decoded;
}

// Corners in clockwise order from the top left.
enum Corner { TL, TR, BR, BL };

// The last column is width - 1 and the last row height - 1, so the bitmap must have at least one
// pixel.
codec_test::Rgba corner(const imaging::Bitmap &b, Corner c) {
  const std::int32_t x = c == TR || c == BR ? b.width - 1 : 0;
  const std::int32_t y = c == BL || c == BR ? b.height - 1 : 0;
  return pixel(b, x, y);
}

// Decodes the same bytes twice, once as stored and once upright, and follows two corners from one
// result to the other.
TEST(CodecJpeg, ExifOrientationTurnsThePixelsUprightWhenAsked) {
  // Where the stored top-left and top-right corners end up in the upright image.
  struct Case {
    std::uint16_t orientation;
    Corner top_left, top_right;
  };
  // For example, 6 is a quarter turn clockwise: the stored top left lands at the top right and the
  // stored top right at the bottom right. Two corners are enough, because the ordered pair differs
  // in all eight rows; a single corner could not tell 1 from 5.
  const Case cases[] = {{1, TL, TR}, {2, TR, TL}, {3, BR, BL}, {4, BL, BR},
                        {5, TL, BL}, {6, TR, BR}, {7, BR, TR}, {8, BL, TL}};
  DecodeOptions as_stored;
  as_stored.apply_orientation = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::vector<std::uint8_t> bytes = oriented_jpeg(c.orientation);
    const Decoded stored = decode_bytes(bytes, as_stored);
    const Decoded upright = decode_bytes(bytes, {});
    ASSERT_FALSE(stored.pages.empty());
    ASSERT_FALSE(upright.pages.empty());
    EXPECT_EQ(stored.orientation, c.orientation);
    // The tag's value is still reported after it has been applied, so it does not mean that the
    // pixels still need turning.
    EXPECT_EQ(upright.orientation, c.orientation);
    EXPECT_EQ(stored.width, 227);
    // Orientations 5 to 8 swap rows and columns, so 227 × 149 becomes 149 × 227.
    const bool turned = c.orientation >= 5;
    EXPECT_EQ(upright.width, turned ? 149 : 227);
    EXPECT_EQ(upright.height, turned ? 227 : 149);
    // The source size is given in upright terms too, not as the file stores it.
    EXPECT_EQ(upright.source_width, upright.width);
    // Exact equality is fair here: both results come from the same compressed data, and turning
    // moves pixels without changing their values.
    EXPECT_EQ(corner(upright.pages[0], c.top_left), corner(stored.pages[0], TL));
    EXPECT_EQ(corner(upright.pages[0], c.top_right), corner(stored.pages[0], TR));
  }
}

TEST(CodecJpeg, CorpusOrientationTagsAreRead) {
  for (int orientation : {3, 6, 8}) {
    const Decoded d =
        decode_corpus("jpeg/hopper_orientation_" + std::to_string(orientation) + ".jpg");
    EXPECT_EQ(d.orientation, orientation);
  }
  // 1 is the EXIF value for pixels that need no turning.
  EXPECT_EQ(decode_corpus("jpeg/hopper.jpg").orientation, 1);
  EXPECT_EQ(decode_corpus("bad/invalid-exif.jpg").orientation, 1);
}

// Checks that scaling changes the size and the resolution together, while the source size stays
// that of the full image.
TEST(CodecJpeg, ScaledDecodeGivesTheReducedSizeAndResolution) {
  struct Case {
    int denom;
    std::int32_t width, height;
  };
  const Case cases[] = {{1, 128, 128}, {2, 64, 64}, {4, 32, 32}, {8, 16, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.denom);
    DecodeOptions options;
    options.jpeg_scale_denom = c.denom;
    const Decoded d = decode_corpus("jpeg/hopper.jpg", options);  // 96 dpi
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.source_width, 128);
    EXPECT_EQ(d.source_height, 128);
    // The resolution shrinks with the pixels, so the printed size stays the same: 128 pixels at 96
    // dpi and 16 pixels at 12 dpi are both 1⅓ inches.
    EXPECT_DOUBLE_EQ(d.dpi_x, 96.0 / c.denom);
  }
  // Sizes that do not divide round up, as libjpeg's do.
  DecodeOptions eighth;
  eighth.jpeg_scale_denom = 8;
  const Decoded odd = decode_corpus("jpeg/testorig.jpg", eighth);
  // 227 / 8 = 28.375 gives 29 and 149 / 8 = 18.625 gives 19; truncation would give 28 and 18.
  EXPECT_EQ(odd.width, 29);
  EXPECT_EQ(odd.height, 19);
}

TEST(CodecJpeg, OnlyTheLibjpegScalesAreAccepted) {
  const std::vector<std::uint8_t> bytes = corpus_file("jpeg/hopper.jpg");
  // Zero, a value that is no power of two, a power of two above 8, and a negative number.
  for (int denom : {0, 3, 16, -2}) {
    DecodeOptions options;
    options.jpeg_scale_denom = denom;
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(bytes.data(), bytes.size(), options, d, &error));
    // The message has to name the scale, so that a failure for some other cause does not pass for
    // the refusal tested here.
    EXPECT_NE(error.message.find("scale"), std::string::npos);
  }
}

// Inks do not reach the caller: both four-component files come out as three 8-bit samples without
// alpha.
TEST(CodecJpeg, ColourSpacesBecomeGreyOrRgb) {
  struct Case {
    const char *file;
    imaging::ColorModel model;
    int samples;
  };
  const Case cases[] = {
      {"jpeg/hopper_gray.jpg", imaging::ColorModel::Gray, 1},
      {"jpeg/hopper.jpg", imaging::ColorModel::RGB, 3},
      {"jpeg/rgb-colorspace.jpg", imaging::ColorModel::RGB, 3},
      {"jpeg/jpg-cmyk-1.jpg", imaging::ColorModel::RGB, 3},
      {"jpeg/ycck.jpg", imaging::ColorModel::RGB, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = decode_corpus(c.file);
    ASSERT_FALSE(d.pages.empty());
    EXPECT_EQ(d.pages[0].model, c.model);
    EXPECT_EQ(d.pages[0].samples_per_pixel, c.samples);
    EXPECT_EQ(d.pages[0].bits_per_sample, 8);
    EXPECT_FALSE(d.pages[0].has_alpha);
  }
}

TEST(CodecJpeg, AdobeYcckMatchesTheSameImageStoredAsRgb) {
  // rgb-colorspace.jpg was made from ycck.jpg by the plain ink formula; reading Adobe's
  // inverted inks the wrong way round would give the negative image. The file's CMYK profile
  // is renamed away, so that the formula (not the profile) makes its colours.
  std::vector<std::uint8_t> bytes = corpus_file("jpeg/ycck.jpg");
  const std::string name = "ICC_PROFILE";
  // Overwriting the first letter in place keeps every segment length valid, and it also ends the
  // loop, since the next search starts at the same spot and no longer matches there. A large
  // profile may be split over several segments, each with its own identifier, hence the repeated
  // search.
  for (auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
       at != bytes.end(); at = std::search(at, bytes.end(), name.begin(), name.end())) {
    *at = 'X';
  }
  Decoded ycck;
  ASSERT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, ycck));
  const Decoded rgb = decode_corpus("jpeg/rgb-colorspace.jpg");
  ASSERT_FALSE(ycck.pages.empty());
  ASSERT_FALSE(rgb.pages.empty());
  double total = 0;
  const imaging::Bitmap &a = ycck.pages[0], &b = rgb.pages[0];
  for (std::int32_t y = 0; y < a.height; ++y) {
    for (std::int32_t x = 0; x < a.width; ++x) {
      const codec_test::Rgba p = pixel(a, x, y), q = pixel(b, x, y);
      // The differences are taken in double, so they keep their sign until std::abs.
      total +=
          std::abs(double(p.r) - q.r) + std::abs(double(p.g) - q.g) + std::abs(double(p.b) - q.b);
    }
  }
  // The mean difference per channel must stay under 3% of full scale, about 1966 of 65535. Some
  // tolerance is needed because JPEG is lossy and the two files were compressed separately.
  EXPECT_LT(total / (3.0 * a.width * a.height), 65535 * 0.03);
}

TEST(CodecJpeg, ArithmeticCodingDecodesLikeHuffman) {
  const Decoded arithmetic = decode_corpus("jpeg/testimgari.jpg");
  const Decoded huffman = decode_corpus("jpeg/testimgint.jpg");
  ASSERT_FALSE(arithmetic.pages.empty());
  ASSERT_FALSE(huffman.pages.empty());
  // No tolerance here: arithmetic and Huffman coding both store the coefficients without loss, so
  // the pixels must agree exactly.
  EXPECT_EQ(codec_test::max_difference(arithmetic.pages[0], huffman.pages[0]), 0u);
}

TEST(CodecJpeg, JfifDensityGivesTheResolution) {
  const Decoded cm = decode_corpus("jpeg/jfif_unit_cm.jpg");  // 1 × 2 dots per cm
  // One inch is 2.54 cm, so 1 dot per cm is 2.54 dpi and 2 dots are 5.08. The two axes differ so
  // that a mix-up of x and y would show.
  EXPECT_DOUBLE_EQ(cm.dpi_x, 2.54);
  EXPECT_DOUBLE_EQ(cm.dpi_y, 5.08);
  const Decoded inch = decode_corpus("jpeg/hopper.jpg");
  EXPECT_DOUBLE_EQ(inch.dpi_x, 96.0);
  const Decoded none = decode_corpus("jpeg/jpg-cmyk-1.jpg");  // Adobe, no JFIF
  // 72 dpi is the fallback when the file states no density.
  EXPECT_DOUBLE_EQ(none.dpi_x, 72.0);
}

TEST(CodecJpeg, UnsupportedOrDamagedStreamsFailWithTheReason) {
  std::vector<std::uint8_t> half = corpus_file("jpeg/testorig.jpg");
  // The front half keeps the SOI marker, so the data is still recognised as a JPEG and fails
  // inside the decoder, not at sniffing.
  half.resize(half.size() / 2);
  using imaging::Failure;
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *reason;
    Failure kind;
  };
  // The reasons include libjpeg's own wording, such as the SOF type in brackets, so a library that
  // words its errors differently would fail these cases.
  const Case cases[] = {
      {"12-bit", corpus_file("jpeg/testorig12.jpg"), "precision 12", Failure::Unsupported},
      {"lossless", corpus_file("jpeg/jpeg_lossless_sel1.jpg"),
       "lossless JPEG is not supported (Unsupported JPEG process: SOF type 0xc3)",
       Failure::Unsupported},
      {"truncated", half, "JPEG: file is truncated", Failure::Truncated},
      {"bad Huffman table", corpus_file("bad/derive-huffman-codes-overflow.jpg"), "Huffman",
       Failure::Damaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(c.bytes.data(), c.bytes.size(), {}, d, &error));
    // rfind with position 0 can match at the very start or not at all, which makes it a prefix
    // test.
    EXPECT_EQ(error.message.rfind("JPEG: ", 0), 0u) << error.message;
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
    EXPECT_EQ(error.kind, c.kind) << error.message;
  }
}

}  // namespace
