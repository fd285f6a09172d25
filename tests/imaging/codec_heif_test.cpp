// HEIF decoding over files libheif's own encoder (x265) makes: 8-bit, alpha and deeper stills
// compared with libheif's own decoding, rotation and mirroring, the primary of several images,
// the EXIF resolution, and the files that must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fault/fault.h"

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "made_photos.hpp"
#include "test_profiles.hpp"

namespace {

using imaging::Decoded;
using qvxtest::Bytes;
using qvxtest::HeifStill;

// The result of decode() is dropped here, so a caller sees failure as an empty pages list and
// learns the reason only if it passed an error. Options left out mean the defaults, under which
// the orientation is applied.
Decoded decode_bytes(const Bytes &bytes, const imaging::DecodeOptions &options = {},
                     imaging::Error *error = nullptr) {
  Decoded decoded;
  imaging::decode(bytes.data(), bytes.size(), options, decoded, error);
  return decoded;
}

// libheif's sample (8 bits as they are, deeper ones widened to 16 bits).
std::uint32_t expected_sample(const qvxtest::HeifReference &ref, std::size_t index) {
  // The index counts samples, not bytes. Up to 8 bits a sample is one byte; beyond that it takes
  // two, low byte first, hence the 2 * index below.
  if (ref.bits <= 8) return ref.samples[index];
  const std::uint32_t max = (1u << ref.bits) - 1;
  const std::uint32_t v = ref.samples[2 * index] | ref.samples[2 * index + 1] << 8;
  // Adding max / 2 rounds to the nearest value instead of down. For 10 bits max is 1023, so 1023
  // becomes 65535 and 512 becomes (33553920 + 511) / 1023 = 32800. The product fits in 32 bits
  // even for 16-bit samples.
  return (v * 65535u + max / 2) / max;
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The checks of size,
// channels and depth come before the loop because its indexing relies on all of them.
void expect_as_libheif(const imaging::Bitmap &page, const qvxtest::HeifReference &ref) {
  ASSERT_FALSE(ref.samples.empty());
  ASSERT_EQ(page.width, ref.width);
  ASSERT_EQ(page.height, ref.height);
  ASSERT_EQ(page.samples_per_pixel, ref.channels);
  ASSERT_EQ(page.bits_per_sample, ref.bits > 8 ? 16 : 8);
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width * ref.channels; ++x) {
      // The reference rows are packed without padding, so its index is computed, while the page is
      // reached through row(y). With 3 channels and a width of 20, the first sample of row 1 is
      // number 60.
      const std::size_t i = std::size_t(y) * ref.width * ref.channels + x;
      // Deep pages hold native 16-bit integers, so the comparison is of values and not of the
      // reference's byte order. The cast depends on the check above that such a page has 16 bits a
      // sample.
      const std::uint32_t ours =
          ref.bits > 8 ? reinterpret_cast<const std::uint16_t *>(page.row(y))[x] : page.row(y)[x];
      // ASSERT stops at the first wrong sample, so a broken picture gives one message and not one
      // for each sample.
      ASSERT_EQ(ours, expected_sample(ref, i)) << "sample " << x << " of row " << y;
    }
  }
}

// Fields not set here, such as orientation, cropping, EXIF and profile, keep the defaults of
// HeifStill, and tests change them on the returned value.
HeifStill still(int width, int height, bool alpha = false, int bits = 8) {
  HeifStill s;
  s.width = width;
  s.height = height;
  s.alpha = alpha;
  s.bits = bits;
  return s;
}

// The name becomes the end of the test's name, so it must be unique in the list and made of
// letters, digits or underscores, as GoogleTest requires.
struct StillCase {
  const char *name;
  HeifStill still;
};

class CodecHeifStill : public testing::TestWithParam<StillCase> {};

// The expected samples come from libheif decoding the same bytes, not from the picture that was
// encoded, so the loss of x265's coding does not matter and the match can be exact.
TEST_P(CodecHeifStill, DecodesAsLibheifDoes) {
  const HeifStill &made = GetParam().still;
  const Bytes heif = qvxtest::MakeHeif(made);
  ASSERT_FALSE(heif.empty());
  EXPECT_EQ(imaging::sniff(heif.data(), heif.size()), imaging::Format::HEIF);
  imaging::Error error;
  const Decoded d = decode_bytes(heif, {}, &error);
  ASSERT_EQ(d.pages.size(), 1u) << error.message;
  const imaging::Bitmap &page = d.pages[0];
  codec_test::expect_well_formed(page);
  EXPECT_EQ(d.format, imaging::Format::HEIF);
  EXPECT_EQ(page.has_alpha, made.alpha);
  EXPECT_EQ(page.bits_per_sample, made.bits > 8 ? 16 : 8);
  EXPECT_EQ(page.model, imaging::ColorModel::RGB);
  // The still carries no EXIF block, so this is the resolution given when the file states none.
  EXPECT_EQ(page.dpi_x, 72.0);
  expect_as_libheif(page, qvxtest::HeifReferenceDecode(heif));
  EXPECT_TRUE(imaging::can_decode(heif.data(), heif.size()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodecHeifStill,
                         testing::Values(StillCase{"Rgb8", still(20, 14)},
                                         StillCase{"Alpha8", still(20, 14, true)},
                                         StillCase{"Rgb10", still(20, 14, false, 10)},
                                         StillCase{"Alpha12", still(20, 14, true, 12)}),
                         [](const auto &p) { return std::string(p.param.name); });

// The stored pixel that an EXIF orientation code puts at (x, y) of the upright picture, for a
// stored picture of w × h.
void stored_position(int orientation, int w, int h, int x, int y, int &sx, int &sy) {
  // Codes 5 to 8 swap the axes: the upright picture is h wide and w high, so x runs below h and y
  // below w. With code 6 and a stored 24 × 16, upright (0, 0) comes from stored (0, 15), and
  // upright (15, 0) from stored (0, 0).
  switch (orientation) {
    case 2:
      sx = w - 1 - x, sy = y;
      break;
    case 3:
      sx = w - 1 - x, sy = h - 1 - y;
      break;
    case 4:
      sx = x, sy = h - 1 - y;
      break;
    case 5:
      sx = y, sy = x;
      break;
    case 6:
      sx = y, sy = h - 1 - x;
      break;
    case 7:
      sx = w - 1 - y, sy = h - 1 - x;
      break;
    case 8:
      sx = w - 1 - y, sy = x;
      break;
    // Code 1, and any value outside 2 to 8, leaves the position as it is.
    default:
      sx = x, sy = y;
      break;
  }
}

// The largest difference of the colour samples of two pixels.
std::uint32_t colour_gap(const codec_test::Rgba &a, const codec_test::Rgba &b) {
  // The samples are unsigned, so the smaller is taken from the larger; 1 - 2 would wrap to
  // 4294967295. Alpha is left out of the result.
  auto gap = [](std::uint32_t p, std::uint32_t q) { return p > q ? p - q : q - p; };
  return std::max({gap(a.r, b.r), gap(a.g, b.g), gap(a.b, b.b)});
}

// irot/imir, written by libheif for each EXIF code, on pictures coded as they are and coded
// padded with a clap box that crops them: libheif turns the pixels unless asked not to, the
// cropping holds either way, and the decoded orientation is the code whose turning gives the
// upright picture from the stored one, whether it was applied or not.
TEST(CodecHeif, RotationAndMirroringAreAppliedUnlessAskedNotTo) {
  for (bool cropped : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(orientation) + (cropped ? " cropped" : ""));
      HeifStill turned = still(24, 16);
      turned.orientation = orientation;
      turned.lossless = true;
      turned.cropped = cropped;
      const Bytes heif = qvxtest::MakeHeif(turned);
      ASSERT_FALSE(heif.empty());
      const Decoded upright = decode_bytes(heif);
      ASSERT_EQ(upright.pages.size(), 1u);
      // The code is reported even though the pixels have already been turned, so a caller must not
      // turn them again on the strength of it.
      EXPECT_EQ(upright.orientation, orientation);
      // The four codes from 5 on exchange width and height, so the stored 24 × 16 comes out as 16
      // × 24.
      const bool swapped = orientation >= 5;
      EXPECT_EQ(upright.width, swapped ? 16 : 24);
      EXPECT_EQ(upright.height, swapped ? 24 : 16);
      expect_as_libheif(upright.pages[0], qvxtest::HeifReferenceDecode(heif));
      imaging::DecodeOptions as_stored;
      as_stored.apply_orientation = false;
      const Decoded raw = decode_bytes(heif, as_stored);
      ASSERT_EQ(raw.pages.size(), 1u);
      EXPECT_EQ(raw.orientation, orientation);
      // These sizes are ASSERTs because the loop below reads the stored picture at positions
      // computed from them.
      ASSERT_EQ(raw.width, 24);
      ASSERT_EQ(raw.height, 16);
      // Uncropped, libheif's own picture without its transformations is the stored one.
      if (!cropped) expect_as_libheif(raw.pages[0], qvxtest::HeifReferenceDecode(heif, true));
      std::uint32_t worst = 0;
      for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
          int sx = 0, sy = 0;
          // The walk is over the upright picture, and each position is traced back to the stored
          // one with the orientation that the decoder reported, so a wrong code shows up as a
          // colour difference.
          stored_position(raw.orientation, raw.width, raw.height, x, y, sx, sy);
          worst = std::max(worst, colour_gap(codec_test::pixel(upright.pages[0], x, y),
                                             codec_test::pixel(raw.pages[0], sx, sy)));
        }
      }
      // pixel() gives samples on a scale to 65535, where one 8-bit level is 257. The limit
      // therefore allows a difference of 3 levels (771) and fails at 4 (1028).
      EXPECT_LT(worst, 1024u) << "the upright picture is the stored one turned as the code says";
    }
  }
}

// The two images differ in width, height and alpha, so taking the wrong one fails each of the last
// three checks. The other image must not appear as a second page.
TEST(CodecHeif, SeveralImagesGiveThePrimaryOne) {
  const Bytes heif = qvxtest::MakeHeifPair(still(20, 14), still(32, 8, true));
  ASSERT_FALSE(heif.empty());
  const Decoded d = decode_bytes(heif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.width, 32);
  EXPECT_EQ(d.height, 8);
  EXPECT_TRUE(d.pages[0].has_alpha);
}

// A still without EXIF decodes at 72, so 300 can only have come from the block attached here.
TEST(CodecHeif, ExifResolutionSetsTheDpi) {
  HeifStill tagged;
  tagged.exif = qvxtest::ExifTiff(1, 300);
  const Decoded d = decode_bytes(qvxtest::MakeHeif(tagged));
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.dpi_x, 300.0);
  EXPECT_EQ(d.dpi_y, 300.0);
}

// An ICC profile is handed on as it is; an nclx colour box becomes a profile of its primaries,
// except plain sRGB, which needs none.
TEST(CodecHeif, ColourProfileOrNclxIsCarried) {
  const Bytes adobe = qvxtest::ProfileBytes(qvxtest::TestProfile::AdobeRgb);
  const struct {
    const char *name;
    Bytes icc;
    // A 0 here goes with the rows that have no nclx box to test.
    int nclx_primaries;
    const char *description;  // nil: no profile
  } cases[] = {
      {"ICC", adobe, 0, "Adobe RGB (1998)"},
      {"nclx Display P3", {}, 12, "Display P3"},
      {"nclx BT.2020", {}, 9, "HEIF colour primaries 9, transfer 13"},
      {"nclx sRGB", {}, 1, nullptr},
      {"nothing said", {}, 0, nullptr},
  };
  for (const auto &c : cases) {
    HeifStill tagged = still(16, 8);
    tagged.icc = c.icc;
    tagged.nclx_primaries = c.nclx_primaries;
    const Decoded d = decode_bytes(qvxtest::MakeHeif(tagged));
    ASSERT_EQ(d.pages.size(), 1u) << c.name;
    const imaging::ProfileRef &profile = d.pages[0].profile;
    if (c.description == nullptr) {
      EXPECT_EQ(profile, nullptr) << c.name;
      // The checks that follow read through the profile, so a row that expects none must leave the
      // loop body here.
      continue;
    }
    // This guards the reads through the pointer below; a failure ends the whole test, and the rows
    // after it are not run.
    ASSERT_NE(profile, nullptr) << c.name;
    EXPECT_EQ(profile->description, c.description) << c.name;
    EXPECT_EQ(profile->space, imaging::ColorModel::RGB);
    // Only a row with its own ICC bytes has something to compare byte for byte; a profile built
    // from nclx is checked by its description and colour space alone.
    if (!c.icc.empty()) {
      EXPECT_EQ(profile->bytes, c.icc) << c.name;
    }
  }
}

// A file whose colour description libheif cannot read (found by the decode fuzzer): libheif
// answers an error yet hands out the description, which must still be freed. The leak checker
// of the sanitizer build fails this test when it is not.
TEST(CodecHeif, AnUnreadableColourDescriptionIsFreed) {
  static const std::uint8_t file[] = {
      0x00, 0x00, 0x00, 0x1c, 0x66, 0x74, 0x79, 0x70, 0x68, 0x65, 0x69, 0x63, 0x00, 0x00, 0x00,
      0x00, 0x6d, 0x69, 0x66, 0x31, 0x68, 0x65, 0x69, 0x63, 0x6d, 0x69, 0x61, 0x66, 0x00, 0x00,
      0x01, 0xc1, 0x6d, 0x65, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x68,
      0x64, 0x6c, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x69, 0x63, 0x74,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x0e, 0x70, 0x69, 0x74, 0x6d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x10, 0x69, 0x64, 0x61, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0c, 0x00, 0x00,
      0x00, 0x38, 0x69, 0x6c, 0x6f, 0x63, 0x01, 0x00, 0x00, 0x00, 0x44, 0x40, 0x00, 0x02, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xe5, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xb5, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x38, 0x69, 0x69,
      0x6e, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x15, 0x69, 0x6e, 0x66,
      0x65, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x68, 0x76, 0x63, 0x31, 0x00, 0x00,
      0x00, 0x00, 0x15, 0x69, 0x6e, 0x66, 0x65, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
      0x67, 0x72, 0x69, 0x64, 0x00, 0x00, 0x00, 0x00, 0xec, 0x69, 0x70, 0x72, 0x70, 0x00, 0x00,
      0x00, 0xc9, 0x69, 0x70, 0x63, 0x6f, 0x00, 0x00, 0x00, 0x76, 0x68, 0x76, 0x63, 0x43, 0x01,
      0x03, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1e, 0xf0, 0x00, 0xfc,
      0xfd, 0xf8, 0xf8, 0x00, 0x00, 0x0f, 0x03, 0x20, 0x00, 0x01, 0x00, 0x18, 0x40, 0x01, 0x0c,
      0x01, 0xff, 0xff, 0x03, 0x70, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00, 0x00,
      0x03, 0x00, 0x1e, 0xba, 0x02, 0x40, 0x21, 0x00, 0x01, 0x00, 0x2a, 0x42, 0x01, 0x01, 0x03,
      0x70, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x1e, 0xa0,
      0x20, 0x81, 0x05, 0x96, 0xea, 0xae, 0x9a, 0xe6, 0xe1, 0x81, 0xa0, 0xc0, 0x80, 0x00, 0x00,
      0x03, 0x00, 0x80, 0x00, 0x00, 0x03, 0x00, 0x84, 0x22, 0x00, 0x01, 0x00, 0x06, 0x44, 0x01,
      0xc1, 0x73, 0xc1, 0x89, 0x00, 0x00, 0x00, 0x14, 0x69, 0x73, 0x70, 0x65, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x14, 0x69, 0x73,
      0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0c, 0x00,
      0x00, 0x00, 0x13, 0x63, 0x6f, 0x6c, 0x72, 0x6e, 0x63, 0x6c, 0x78, 0x00, 0x0c, 0x00, 0x0d,
      0x40, 0x06, 0x80, 0x00, 0x00, 0x00, 0x10, 0x70, 0x69, 0x78, 0x69, 0x00, 0x00, 0x00, 0x00,
      0x03, 0x08, 0x08, 0x08, 0x00, 0x00, 0x00, 0x1b, 0x69, 0x70, 0x6d, 0x61, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x81, 0x02, 0x00, 0x02, 0x03, 0x03, 0x84,
      0x85, 0x00, 0x00, 0x00, 0x1a, 0x69, 0x72, 0x65, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x0e, 0x64, 0x69, 0x6d, 0x67, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
      0xbd, 0x6d, 0x64, 0x61, 0x74, 0x00, 0x00, 0x00, 0xb1, 0x28, 0x01, 0xaf, 0x09, 0xc8, 0x7f,
      0x86, 0x44, 0x40, 0x3d, 0xee, 0x95, 0xf5, 0xfd, 0x53, 0xdc, 0x83, 0xaa, 0x27, 0x68, 0x5c,
      0x04, 0xe6, 0x7d, 0xca, 0xdf, 0x65, 0xc5, 0xf9, 0xce, 0x99, 0x5e, 0xf2, 0xbd, 0x83, 0xcf,
      0xd2, 0x45, 0xfb, 0xa1, 0xa5, 0x39, 0xf0, 0x96, 0xe5, 0xf0, 0x87, 0x7d, 0xb3, 0xff, 0x5b,
      0xc1, 0x24, 0x7d, 0x82, 0x77, 0x3e, 0x0c, 0x8c, 0x3f, 0x08, 0x98, 0x03, 0x39, 0x99, 0xfd,
      0x0b, 0x83, 0x16, 0x60, 0x84, 0x0a, 0x23, 0x5d, 0xdd, 0x7d, 0xb6, 0x73, 0xf6, 0xcc, 0x4f,
      0x58, 0xce, 0xd6, 0xac, 0xbd, 0x1b, 0xfd, 0x07, 0x32, 0xd9, 0x28, 0x80, 0x86, 0xd8, 0xb2,
      0x7b, 0xbe, 0xb7, 0x8b, 0x8d, 0x47, 0xc0, 0xc1, 0xb5, 0x32, 0x78, 0x82, 0xaf, 0x32, 0xc0,
      0x25, 0xbb, 0x4e, 0x5e, 0x75, 0x4a, 0x9c, 0xd0, 0xda, 0xea, 0xec, 0x38, 0xa1, 0x31, 0x2b,
      0x82, 0xaa, 0xd9, 0x27, 0xd4, 0x4b, 0xad, 0xf4, 0xfd, 0x39, 0xb4, 0x59, 0x6c, 0xf3, 0xa5,
      0xbd, 0x1c, 0x74, 0xcc, 0x68, 0xcd, 0xf6, 0xc8, 0xe5, 0x4d, 0x59, 0xd0, 0xff, 0x6a, 0x65,
      0xc3, 0x1a, 0x93, 0xd0, 0xcc, 0xc6, 0x6d, 0x3d, 0x7a, 0xbe, 0x3d, 0x4f, 0x40, 0xca, 0x4c,
      0xf6, 0xcc, 0x1b, 0xab, 0x39, 0xb0,
  };
  imaging::Decoded out;
  imaging::Error error;
  // The unreadable description must not cost the picture: the decode succeeds with its one page,
  // which merely has no profile.
  ASSERT_TRUE(imaging::decode(file, sizeof file, {}, out, &error)) << error.message;
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].profile, nullptr);
}

TEST(CodecHeif, InjectedFailuresFailCleanly) {
  // The file is made before any fault is armed, so the faults meet the decoding alone.
  const Bytes heif = qvxtest::MakeHeif(still(16, 8));
  for (const char *site : {"imaging.decode.heif", "imaging.alloc"}) {
    qvx_fault_arm(site, 1, 0);
    imaging::Error error;
    const Decoded d = decode_bytes(heif, {}, &error);
    // Disarming right after the decode keeps this fault out of the next round and out of the final
    // decode.
    qvx_fault_disarm_all();
    EXPECT_TRUE(d.pages.empty()) << site;
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with the prefix; otherwise it is npos.
    EXPECT_EQ(error.message.rfind("HEIF: ", 0), 0u) << error.message;
  }
  // The same bytes must decode again once nothing is armed, which shows that the failures left no
  // lasting state behind.
  EXPECT_EQ(decode_bytes(heif).pages.size(), 1u);
}

TEST(CodecHeif, BadFilesFailWithAReason) {
  const Bytes good = qvxtest::MakeHeif(still(16, 16));
  // The cuts below are made with iterator arithmetic on this file, which would run out of range on
  // an empty one.
  ASSERT_FALSE(good.empty());
  Bytes corrupt = good;
  // XOR with a nonzero value changes every byte it touches, where writing a constant could leave
  // some as they were. The length and the first half stay the same.
  for (std::size_t i = corrupt.size() / 2; i < corrupt.size(); ++i) corrupt[i] ^= 0xa5;
  const struct {
    const char *name;
    Bytes bytes;
  } cases[] = {
      {"ftyp only", Bytes(good.begin(), good.begin() + 24)},
      {"cut in the boxes", Bytes(good.begin(), good.begin() + good.size() / 3)},
      {"cut in the image data", Bytes(good.begin(), good.end() - 20)},
      {"corrupt image data", corrupt},
  };
  for (const auto &c : cases) {
    // A new error for each row keeps an earlier row's message from satisfying the checks.
    imaging::Error error;
    const Decoded d = decode_bytes(c.bytes, {}, &error);
    EXPECT_TRUE(d.pages.empty()) << c.name;
    // The row is recognised by its length: only the cut in the image data is 20 bytes short. A new
    // row of that length would have to fail as Truncated too.
    if (c.bytes.size() == good.size() - 20) {
      EXPECT_EQ(error.kind, imaging::Failure::Truncated) << error.message;
    }
    EXPECT_EQ(error.message.rfind("HEIF: ", 0), 0u) << c.name << ": " << error.message;
    EXPECT_EQ(error.message.find('\n'), std::string::npos) << c.name << ": one line";
    // can_decode() must refuse damaged image data as well, so a look at the start of the file is
    // not enough: the row cut by 20 bytes still has its beginning intact.
    EXPECT_FALSE(imaging::can_decode(c.bytes.data(), c.bytes.size())) << c.name;
  }
}

}  // namespace
