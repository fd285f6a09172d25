// WebP decoding over files libwebp's own encoder makes: lossy, lossless and alpha stills and an
// animation's first frame, each compared with libwebp's own decoding; EXIF orientation and
// resolution, scaled decoding, and the files that must fail.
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

// The result of decode() is dropped on purpose of the callers' checks: a failure shows as an empty
// page list, with the reason in error when one is passed. Each test therefore checks pages before
// reading pages[0].
Decoded decode_bytes(const Bytes &bytes, const imaging::DecodeOptions &options = {},
                     imaging::Error *error = nullptr) {
  Decoded decoded;
  imaging::decode(bytes.data(), bytes.size(), options, decoded, error);
  return decoded;
}

// Every pixel of the page equals libwebp's own RGBA of the file (opaque when the page has no
// alpha).
void expect_as_libwebp(const imaging::Bitmap &page, const Bytes &webp) {
  // The ASSERTs here leave only this helper, not the test that called it; the failure is still
  // recorded there.
  int width = 0, height = 0;
  const Bytes reference = qvxtest::WebpReferenceRgba(webp, width, height);
  // An empty reference means libwebp itself did not decode the file, and nothing could be
  // compared.
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(page.width, width);
  ASSERT_EQ(page.height, height);
  const int spp = page.samples_per_pixel;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t *ours = page.row(y) + std::size_t(x) * spp;
      // The reference is packed RGBA with no padding: in a 17-pixel-wide image, pixel (2, 1)
      // starts at (17 + 2) × 4 = 76. The page has its own stride and 3 or 4 samples, so its rows
      // are found through row().
      const std::uint8_t *theirs = &reference[(std::size_t(y) * width + x) * 4];
      for (int c = 0; c < 4; ++c) {
        // A page with three samples has no fourth to read, so 255 stands in, and the reference has
        // to be opaque there.
        const int mine = c < spp ? ours[c] : 255;
        ASSERT_EQ(mine, theirs[c]) << "pixel " << x << "," << y << " sample " << c;
      }
    }
  }
}

// The name also becomes the suffix of the generated test's name, so it must be unique and made of
// letters and digits.
struct StillCase {
  const char *name;
  qvxtest::WebpStill still;
};

class CodecWebpStill : public testing::TestWithParam<StillCase> {};

TEST_P(CodecWebpStill, DecodesAsLibwebpDoes) {
  const Bytes webp = qvxtest::MakeWebp(GetParam().still);
  ASSERT_FALSE(webp.empty());
  // The container has to be recognised from its bytes alone, as no file name is passed.
  EXPECT_EQ(imaging::sniff(webp.data(), webp.size()), imaging::Format::WebP);
  imaging::Error error;
  const Decoded d = decode_bytes(webp, {}, &error);
  ASSERT_EQ(d.pages.size(), 1u) << error.message;
  const imaging::Bitmap &page = d.pages[0];
  codec_test::expect_well_formed(page);
  EXPECT_EQ(d.format, imaging::Format::WebP);
  EXPECT_EQ(page.bits_per_sample, 8);
  EXPECT_EQ(page.has_alpha, GetParam().still.alpha);
  EXPECT_EQ(page.samples_per_pixel, GetParam().still.alpha ? 4 : 3);
  // WebP stores straight alpha, and it is handed on unchanged; the comparison with libwebp's
  // unpremultiplied RGBA below depends on that.
  EXPECT_FALSE(page.premultiplied);
  EXPECT_EQ(d.frame_count, 1);
  // The file carries no EXIF resolution, so the default applies.
  EXPECT_EQ(page.dpi_x, 72.0);
  expect_as_libwebp(page, webp);
  // can_decode() has to agree with what decode() has just done; the bad files further down check
  // the opposite answer.
  EXPECT_TRUE(imaging::can_decode(webp.data(), webp.size()));
}

// The two flags are lossless and alpha, in that order, and the four cases cover their
// combinations. Sides of 17 and 11 are odd, so the half-size chroma planes of the lossy format end
// in a column and a row that serve a single pixel line.
INSTANTIATE_TEST_SUITE_P(Kinds, CodecWebpStill,
                         testing::Values(StillCase{"Lossy", {17, 11, false, false}},
                                         StillCase{"LossyAlpha", {17, 11, false, true}},
                                         StillCase{"Lossless", {17, 11, true, false}},
                                         StillCase{"LosslessAlpha", {17, 11, true, true}}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CodecWebp, AnimationGivesItsFirstFrameOnTheCanvasAndCountsFrames) {
  // Three frames on a 12 × 10 canvas, the first placed at (4, 2), so part of the canvas lies
  // outside it.
  const Bytes webp = qvxtest::MakeAnimatedWebp(12, 10, 3, 4, 2);
  ASSERT_FALSE(webp.empty());
  const Decoded d = decode_bytes(webp);
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(d.frame_count, 3);
  const imaging::Bitmap &page = d.pages[0];
  // The page is the canvas, not the bare frame, so it needs alpha for the part the frame leaves
  // uncovered.
  EXPECT_TRUE(page.has_alpha);
  EXPECT_EQ(codec_test::pixel(page, 0, 0).a, 0u);  // outside the first frame
  // The frame's own top-left pixel; 65535 is full alpha on the 16-bit scale that pixel() reports.
  EXPECT_EQ(codec_test::pixel(page, 4, 2).a, 65535u);
  expect_as_libwebp(page, webp);
}

// EXIF orientation 6 (stored turned a quarter anticlockwise): the upright image is as tall as
// the stored one is wide, and its top-right pixel is the stored top-left one.
TEST(CodecWebp, ExifOrientationIsAppliedUnlessAskedNotTo) {
  const Bytes stored = qvxtest::MakeWebp({8, 4, true, false});
  const Bytes webp = qvxtest::WithWebpChunks(stored, qvxtest::ExifTiff(6, 0), {});
  ASSERT_FALSE(webp.empty());
  const Decoded upright = decode_bytes(webp);
  ASSERT_EQ(upright.pages.size(), 1u);
  EXPECT_EQ(upright.orientation, 6);
  EXPECT_EQ(upright.width, 4);
  EXPECT_EQ(upright.height, 8);
  // The source size is given in upright terms too: 4, not the stored 8.
  EXPECT_EQ(upright.source_width, 4);
  imaging::DecodeOptions as_stored;
  as_stored.apply_orientation = false;
  const Decoded raw = decode_bytes(webp, as_stored);
  ASSERT_EQ(raw.pages.size(), 1u);
  EXPECT_EQ(raw.orientation, 6);
  EXPECT_EQ(raw.width, 8);
  // A stored pixel (x, y) goes to (4 - 1 - y, x): (0, 0) lands at (3, 0) and (7, 3) at (0, 7). Two
  // opposite corners together rule out a mirrored or a half turn.
  EXPECT_EQ(codec_test::pixel(upright.pages[0], 3, 0), codec_test::pixel(raw.pages[0], 0, 0));
  EXPECT_EQ(codec_test::pixel(upright.pages[0], 0, 7), codec_test::pixel(raw.pages[0], 7, 3));
}

// The ICCP chunk's profile is carried, also through the turn that EXIF asks for; a chunk that
// is no profile gives none.
TEST(CodecWebp, IccpChunkProfileIsCarried) {
  const Bytes adobe = qvxtest::ProfileBytes(qvxtest::TestProfile::AdobeRgb);
  const Bytes stored = qvxtest::MakeWebp({8, 4});
  // The EXIF turn makes the decoder build a second bitmap, and the profile has to be handed on to
  // that one as well.
  const Decoded tagged =
      decode_bytes(qvxtest::WithWebpChunks(stored, qvxtest::ExifTiff(6, 0), adobe));
  ASSERT_EQ(tagged.pages.size(), 1u);
  ASSERT_NE(tagged.pages[0].profile, nullptr);
  EXPECT_EQ(tagged.pages[0].profile->bytes, adobe);
  // Width 4 shows that the page really was turned, so the profile above is the one on the upright
  // copy.
  EXPECT_EQ(tagged.width, 4);
  // Two hundred equal bytes are no ICC profile. The picture must still decode; a bad profile costs
  // the profile, not the page.
  const Decoded junk = decode_bytes(qvxtest::WithWebpChunks(stored, {}, Bytes(200, 7)));
  ASSERT_EQ(junk.pages.size(), 1u);
  EXPECT_EQ(junk.pages[0].profile, nullptr);
}

TEST(CodecWebp, ExifResolutionSetsTheDpi) {
  const Bytes webp =
      qvxtest::WithWebpChunks(qvxtest::MakeWebp({8, 4}), qvxtest::ExifTiff(0, 144), {});
  const Decoded d = decode_bytes(webp);
  ASSERT_EQ(d.pages.size(), 1u);
  // 144 per inch is given as such in the EXIF data, so no rounding is involved and equality is
  // exact.
  EXPECT_EQ(d.dpi_x, 144.0);
  EXPECT_EQ(d.dpi_y, 144.0);
}

// A scaled decode rounds each side up, as libjpeg does, and divides the resolution alike.
TEST(CodecWebp, ScaledDecodeRoundsSidesUp) {
  const Bytes webp = qvxtest::MakeWebp({33, 17, false, true});
  for (int denom : {2, 4, 8}) {
    imaging::DecodeOptions options;
    // The option is named after JPEG, but the WebP decoder follows it too.
    options.jpeg_scale_denom = denom;
    const Decoded d = decode_bytes(webp, options);
    ASSERT_EQ(d.pages.size(), 1u) << denom;
    // Adding denom - 1 before the integer division rounds up: 33 gives 17, 9 and 5 for 2, 4 and 8,
    // and 17 gives 9, 5 and 3.
    EXPECT_EQ(d.width, (33 + denom - 1) / denom);
    EXPECT_EQ(d.height, (17 + denom - 1) / denom);
    // The full size stays available beside the scaled one. The resolution falls by the same
    // factor, 72 / 8 = 9 at the smallest, so the printed size stays nearly the same.
    EXPECT_EQ(d.source_width, 33);
    EXPECT_EQ(d.dpi_x, 72.0 / denom);
  }
}

// A lossless bitstream header claiming 16384 × 16384 pixels, and nothing else.
Bytes huge_lossless() {
  // The header holds width - 1 in the low 14 bits and height - 1 in the next 14. Both are 16383,
  // the largest value that fits, which makes 0x0fffffff; the alpha and version bits above stay
  // zero.
  const std::uint32_t bits = (16384 - 1) | (16384 - 1) << 14;
  // The signature byte, the four size bytes lowest first, and five zero bytes make 10 in all. The
  // length is even, so the RIFF chunk needs no padding byte.
  Bytes chunk = {0x2f,
                 std::uint8_t(bits),
                 std::uint8_t(bits >> 8),
                 std::uint8_t(bits >> 16),
                 std::uint8_t(bits >> 24),
                 0,
                 0,
                 0,
                 0,
                 0};
  Bytes file = {'R',
                'I',
                'F',
                'F',
                0,
                0,
                0,
                0,
                'W',
                'E',
                'B',
                'P',
                'V',
                'P',
                '8',
                'L',
                std::uint8_t(chunk.size()),
                0,
                0,
                0};
  file.insert(file.end(), chunk.begin(), chunk.end());
  // A RIFF size leaves out the first 8 bytes: the file has 12 + 8 + 10 = 30, so 22 is stored,
  // lowest byte first.
  const std::uint32_t riff = std::uint32_t(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = std::uint8_t(riff >> (8 * i));
  return file;
}

TEST(CodecWebp, BadFilesFailWithAReason) {
  const Bytes good = qvxtest::MakeWebp({16, 16, false, true});
  Bytes corrupt = good;
  // The first 40 bytes are kept, so the file still starts as a WebP and the decoder gets past the
  // signature. XOR with a non-zero value changes each byte it touches.
  for (std::size_t i = 40; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5a;
  // The first case is the 12-byte RIFF header with no chunk after it. Where the exact reason
  // depends on what libwebp meets first, only the codec's prefix is asked for.
  const struct {
    const char *name;
    Bytes bytes;
    const char *says;
  } cases[] = {
      {"header only", Bytes(good.begin(), good.begin() + 12), "WebP: "},
      {"cut in the bitstream", Bytes(good.begin(), good.end() - good.size() / 3), "truncated"},
      {"corrupt bitstream", corrupt, "WebP: "},
      {"too large", huge_lossless(), "too large"},
  };
  for (const auto &c : cases) {
    imaging::Error error;
    const Decoded d = decode_bytes(c.bytes, {}, &error);
    EXPECT_TRUE(d.pages.empty()) << c.name;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.name << ": " << error.message;
    // can_decode() has to refuse these as well, so a caller who asks first does not get a yes for
    // a file that decode() then rejects.
    EXPECT_FALSE(imaging::can_decode(c.bytes.data(), c.bytes.size())) << c.name;
  }
}

// The decoder's own fault site, and each allocation of a turned file (the frame, its upright
// copy) in turn: the decode fails with the reason and gives nothing.
TEST(CodecWebp, InjectedFailuresFailCleanly) {
  // Orientation 6 is needed here: without a turn there is no upright copy, and the second
  // allocation failure would have nothing to hit.
  const Bytes webp =
      qvxtest::WithWebpChunks(qvxtest::MakeWebp({8, 4}), qvxtest::ExifTiff(6, 0), {});
  const struct {
    const char *site;
    int nth;
    const char *says;
  } cases[] = {{"imaging.decode.webp", 1, "WebP: injected failure"},
               {"imaging.alloc", 1, "out of memory"},
               {"imaging.alloc", 2, "out of memory"}};
  for (const auto &c : cases) {
    qvx_fault_arm(c.site, c.nth, 0);
    imaging::Error error;
    const Decoded d = decode_bytes(webp, {}, &error);
    // Disarmed before the checks, so a site that was not reached cannot fire in a later decode.
    qvx_fault_disarm_all();
    EXPECT_TRUE(d.pages.empty()) << c.site << " #" << c.nth;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
  // With nothing armed the same bytes decode, so the failures above came from the injected faults
  // and left nothing behind.
  EXPECT_EQ(decode_bytes(webp).pages.size(), 1u);
}

TEST(CodecWebp, EveryCutOfAFileFails) {
  const Bytes good = qvxtest::MakeWebp({16, 16, true, true});
  // Lengths 0, 7, 14 and so on, all short of the full file. At 0 the pointer is valid but no byte
  // may be read.
  for (std::size_t size = 0; size < good.size(); size += 7) {
    EXPECT_FALSE(imaging::can_decode(good.data(), size)) << size;
  }
}

}  // namespace
