// HEIF decoding over files libheif's own encoder (x265) makes: 8-bit, alpha and deeper stills
// compared with libheif's own decoding, rotation and mirroring, the primary of several images,
// the EXIF resolution, and the files that must fail.
#include <gtest/gtest.h>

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

Decoded decode_bytes(const Bytes &bytes, const imaging::DecodeOptions &options = {},
                     imaging::Error *error = nullptr) {
  Decoded decoded;
  imaging::decode(bytes.data(), bytes.size(), options, decoded, error);
  return decoded;
}

// libheif's sample (8 bits as they are, deeper ones widened to 16 bits).
std::uint32_t expected_sample(const qvxtest::HeifReference &ref, std::size_t index) {
  if (ref.bits <= 8) return ref.samples[index];
  const std::uint32_t max = (1u << ref.bits) - 1;
  const std::uint32_t v = ref.samples[2 * index] | ref.samples[2 * index + 1] << 8;
  return (v * 65535u + max / 2) / max;
}

void expect_as_libheif(const imaging::Bitmap &page, const qvxtest::HeifReference &ref) {
  ASSERT_FALSE(ref.samples.empty());
  ASSERT_EQ(page.width, ref.width);
  ASSERT_EQ(page.height, ref.height);
  ASSERT_EQ(page.samples_per_pixel, ref.channels);
  ASSERT_EQ(page.bits_per_sample, ref.bits > 8 ? 16 : 8);
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width * ref.channels; ++x) {
      const std::size_t i = std::size_t(y) * ref.width * ref.channels + x;
      const std::uint32_t ours =
          ref.bits > 8 ? reinterpret_cast<const std::uint16_t *>(page.row(y))[x] : page.row(y)[x];
      ASSERT_EQ(ours, expected_sample(ref, i)) << "sample " << x << " of row " << y;
    }
  }
}

HeifStill still(int width, int height, bool alpha = false, int bits = 8) {
  HeifStill s;
  s.width = width;
  s.height = height;
  s.alpha = alpha;
  s.bits = bits;
  return s;
}

struct StillCase {
  const char *name;
  HeifStill still;
};

class CodecHeifStill : public testing::TestWithParam<StillCase> {};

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

// irot/imir: orientation 6 is stored a quarter turn anticlockwise, 2 mirrored left to right.
TEST(CodecHeif, RotationAndMirroringAreAppliedUnlessAskedNotTo) {
  for (int orientation : {2, 3, 6, 8}) {
    HeifStill turned = still(24, 16);
    turned.orientation = orientation;
    const Bytes heif = qvxtest::MakeHeif(turned);
    ASSERT_FALSE(heif.empty());
    const Decoded upright = decode_bytes(heif);
    ASSERT_EQ(upright.pages.size(), 1u) << orientation;
    const bool swapped = orientation >= 5;
    EXPECT_EQ(upright.width, swapped ? 16 : 24) << orientation;
    expect_as_libheif(upright.pages[0], qvxtest::HeifReferenceDecode(heif));
    imaging::DecodeOptions as_stored;
    as_stored.apply_orientation = false;
    const Decoded raw = decode_bytes(heif, as_stored);
    ASSERT_EQ(raw.pages.size(), 1u);
    EXPECT_EQ(raw.width, 24) << orientation;
    expect_as_libheif(raw.pages[0], qvxtest::HeifReferenceDecode(heif, true));
  }
}

TEST(CodecHeif, SeveralImagesGiveThePrimaryOne) {
  const Bytes heif = qvxtest::MakeHeifPair(still(20, 14), still(32, 8, true));
  ASSERT_FALSE(heif.empty());
  const Decoded d = decode_bytes(heif);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.width, 32);
  EXPECT_EQ(d.height, 8);
  EXPECT_TRUE(d.pages[0].has_alpha);
}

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
      continue;
    }
    ASSERT_NE(profile, nullptr) << c.name;
    EXPECT_EQ(profile->description, c.description) << c.name;
    EXPECT_EQ(profile->space, imaging::ColorModel::RGB);
    if (!c.icc.empty()) {
      EXPECT_EQ(profile->bytes, c.icc) << c.name;
    }
  }
}

TEST(CodecHeif, InjectedFailuresFailCleanly) {
  const Bytes heif = qvxtest::MakeHeif(still(16, 8));
  for (const char *site : {"imaging.decode.heif", "imaging.alloc"}) {
    qvx_fault_arm(site, 1, 0);
    imaging::Error error;
    const Decoded d = decode_bytes(heif, {}, &error);
    qvx_fault_disarm_all();
    EXPECT_TRUE(d.pages.empty()) << site;
    EXPECT_EQ(error.message.rfind("HEIF: ", 0), 0u) << error.message;
  }
  EXPECT_EQ(decode_bytes(heif).pages.size(), 1u);
}

TEST(CodecHeif, BadFilesFailWithAReason) {
  const Bytes good = qvxtest::MakeHeif(still(16, 16));
  ASSERT_FALSE(good.empty());
  Bytes corrupt = good;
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
    imaging::Error error;
    const Decoded d = decode_bytes(c.bytes, {}, &error);
    EXPECT_TRUE(d.pages.empty()) << c.name;
    if (c.bytes.size() == good.size() - 20) {
      EXPECT_EQ(error.kind, imaging::Failure::Truncated) << error.message;
    }
    EXPECT_EQ(error.message.rfind("HEIF: ", 0), 0u) << c.name << ": " << error.message;
    EXPECT_EQ(error.message.find('\n'), std::string::npos) << c.name << ": one line";
    EXPECT_FALSE(imaging::can_decode(c.bytes.data(), c.bytes.size())) << c.name;
  }
}

}  // namespace
