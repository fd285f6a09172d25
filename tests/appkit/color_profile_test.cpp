// The colour profiles bitmap representations keep: NSImageColorSyncProfileData.
#include <gtest/gtest.h>

#include <vector>

#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "imaging/color_profile.hpp"
#include "test_profiles.hpp"

namespace {

using ColorProfileTest = LeakCheckedTest;
using appkit_test::DataOf;
using qvxtest::ProfileBytes;
using qvxtest::TestProfile;

// A nil answer means the pixels carry no profile, which is how the tests below tell an untagged
// representation from a tagged one.
id ProfileOf(id rep) {
  return objc::send<id>(rep, objc::sel<"valueForProperty:">(), NSImageColorSyncProfileData);
}

using drawing_test::BytesOf;

// Passing nil takes an existing profile off. Data that does not fit the pixels has the same
// visible result, so callers read the property back to learn what was kept.
void SetProfile(id rep, id data) {
  objc::send<void>(rep, objc::sel<"setProperty:withValue:">(), NSImageColorSyncProfileData, data);
}

// The convenience constructor hands the caller no reference, so tests that use it release nothing.
id RgbRep() {
  return objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                        DataOf(appkit_test::PngBytes(4, 3)));
}

TEST_F(ColorProfileTest, UntaggedPixelsAnswerNoProfile) {
  id rep = RgbRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(ProfileOf(rep), nullptr);
  // An unrelated property is asked for too: it also answers nil instead of raising.
  EXPECT_EQ(objc::send<id>(rep, objc::sel<"valueForProperty:">(), NSImageCompressionFactor),
            nullptr);
}

TEST_F(ColorProfileTest, AProfileSetIsAnsweredByteForByteAndTheColorSpaceNameStays) {
  id rep = RgbRep();
  ASSERT_NE(rep, nullptr);
  const std::vector<std::uint8_t> adobe = ProfileBytes(TestProfile::AdobeRgb);
  SetProfile(rep, DataOf(adobe));
  EXPECT_EQ(BytesOf(ProfileOf(rep)), adobe);
  // The name stays the generic calibrated RGB one although the pixels are now tagged with Adobe
  // RGB; only the profile property tells the two apart.
  EXPECT_EQ(appkit_test::TextOf(objc::send<id>(rep, objc::sel<"colorSpaceName">())),
            "NSCalibratedRGBColorSpace");
  SetProfile(rep, nullptr);
  EXPECT_EQ(ProfileOf(rep), nullptr);
}

TEST_F(ColorProfileTest, ProfilesThatDoNotFitThePixelsLeaveThemUntagged) {
  std::vector<std::uint8_t> truncated = ProfileBytes(TestProfile::AdobeRgb);
  // The first half is a genuine beginning with its end cut off, so a check of the opening bytes
  // alone would not be enough to refuse it.
  truncated.resize(truncated.size() / 2);
  // 600 bytes is more than the 128 of an ICC header, so this case has to be refused for its
  // content and not for being too short.
  std::vector<std::uint8_t> garbage(600, 0x5a);
  const struct Case {
    const char *what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"grey profile on RGB pixels", ProfileBytes(TestProfile::Gray)},
      {"truncated profile", truncated},
      {"not a profile", garbage},
      {"empty", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    id rep = RgbRep();
    ASSERT_NE(rep, nullptr);
    // A good profile goes on first. Without it the nil expected below would also be seen if the
    // second call did nothing at all; with it, nil proves that the refused data cleared the
    // earlier profile.
    SetProfile(rep, DataOf(ProfileBytes(TestProfile::AdobeRgb)));
    SetProfile(rep, DataOf(c.bytes));
    EXPECT_EQ(ProfileOf(rep), nullptr);
  }
}

// A flat-coloured 8-bit RGB bitmap tagged with the profile.
imaging::Bitmap FlatTagged(std::int32_t size, TestProfile profile) {
  imaging::Bitmap b;
  // EXPECT is used because ASSERT needs a function returning void, and this one returns the
  // bitmap.
  EXPECT_TRUE(imaging::allocate(b, size, size, 8, 3, false, imaging::ColorModel::RGB));
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) {
      // Red is far above green, so a profile that swaps the two gives a visibly different colour
      // once it is applied.
      b.row(y)[x * 3] = 200, b.row(y)[x * 3 + 1] = 40, b.row(y)[x * 3 + 2] = 30;
    }
  }
  const std::vector<std::uint8_t> bytes = ProfileBytes(profile);
  // The bitmap's model goes in with the bytes because a profile has to match the kind of pixels it
  // describes, as the grey profile case above shows.
  b.profile = imaging::profile_from_bytes(bytes.data(), bytes.size(), b.model);
  EXPECT_NE(b.profile, nullptr);
  return b;
}

// With a denom of 8 a JPEG of 64 pixels a side comes out 8 a side; the default of 1 keeps the full
// size. A failed decode is recorded as a test failure, and the result is returned either way.
imaging::Decoded Decode(const std::vector<std::uint8_t> &bytes, int denom = 1) {
  imaging::Decoded out;
  imaging::DecodeOptions options;
  options.jpeg_scale_denom = denom;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), options, out));
  return out;
}

// The sRGB colour lcms2 makes of the bitmap's pixel (x, y).
drawing_test::Rgba Converted(const imaging::Bitmap &b, TestProfile profile, int x, int y) {
  // The step of 3 holds only for rows of three 8-bit samples per pixel; a bitmap with alpha would
  // need its own step.
  const std::uint8_t *p = b.row(y) + x * 3;
  const std::vector<std::uint8_t> srgb = qvxtest::ConvertedToSrgb(profile, {p[0], p[1], p[2]}, 3);
  return {srgb[0], srgb[1], srgb[2], 255};
}

// The limit is inclusive and applies to each colour channel separately: with levels at 1, 200
// matches 201 but not 202. Alpha has to be equal.
bool Near(const drawing_test::Rgba &a, const drawing_test::Rgba &b, int levels) {
  return std::abs(a.r - b.r) <= levels && std::abs(a.g - b.g) <= levels &&
         std::abs(a.b - b.b) <= levels && a.a == b.a;
}

TEST_F(ColorProfileTest, ATaggedJpegDrawnSmallShowsItsScaledPixelsConvertedToSrgb) {
  const std::vector<std::uint8_t> jpeg =
      appkit_test::Encoded(imaging::Format::JPEG, FlatTagged(64, TestProfile::SwappedRedGreen));
  // 64 / 8 gives an 8 × 8 page, the size of the drawing below, so pixel (4, 4) is the same place
  // in both.
  const imaging::Decoded eighth = Decode(jpeg, 8);
  ASSERT_NE(eighth.pages[0].profile, nullptr);
  const drawing_test::Rgba expected =
      Converted(eighth.pages[0], TestProfile::SwappedRedGreen, 4, 4);
  // The image has to be loaded before the fault is armed, or its own decode would be the one to
  // fail.
  id image = appkit_test::NewImageWith(objc::sel<"initWithData:">(), DataOf(jpeg));
  ASSERT_NE(image, nullptr);
  id small = drawing_test::NewSizedImage(8, 8);
  // The load's own decode at an eighth is what the draw reads: any further decode (the full
  // size, for a conversion of all its pixels) would fail here and leave the drawing empty.
  qvx_fault_arm("imaging.decode.jpeg", 1, 0);
  drawing_test::LockFocus(small);
  drawing_test::DrawImage(image, NSMakeRect(0, 0, 8, 8), NSMakeRect(0, 0, 64, 64), NSCompositeCopy,
                          1.0f);
  drawing_test::UnlockFocus(small);
  // Nothing between arming and this line can return early, so the fault is not left armed for
  // later tests.
  qvx_fault_disarm_all();
  const drawing_test::Rgba drawn = drawing_test::PixelAt(drawing_test::CachedPixels(small), 4, 4);
  EXPECT_TRUE(Near(drawn, expected, 1)) << drawn << " expected " << expected;
  // This holds independently of the expected colour: unconverted pixels would still have red near
  // 200 and green near 40.
  EXPECT_GT(drawn.g, drawn.r) << "red and green swapped";
  objc_release(small);
  objc_release(image);
}

TEST_F(ColorProfileTest, EncodedDataKeepsTheProfileWhereTheFormatCarriesOne) {
  const imaging::Bitmap flat = FlatTagged(8, TestProfile::AdobeRgb);
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                          DataOf(appkit_test::Encoded(imaging::Format::PNG, flat)));
  ASSERT_NE(rep, nullptr);
  // Formats that carry no profile should hold these values instead, so that the colour looks the
  // same without the tag.
  const drawing_test::Rgba srgb = Converted(flat, TestProfile::AdobeRgb, 0, 0);
  const struct Case {
    unsigned type;
    bool tagged;
  } cases[] = {{NSTIFFFileType, true},
               {NSPNGFileType, true},
               {NSJPEGFileType, true},
               {NSGIFFileType, false},
               {NSBMPFileType, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    id data = objc::send<id>(rep, objc::sel<"representationUsingType:properties:">(), c.type,
                             static_cast<id>(nullptr));
    ASSERT_NE(data, nullptr);
    const imaging::Decoded d = Decode(BytesOf(data));
    const imaging::Bitmap &page = d.pages[0];
    if (c.tagged) {
      ASSERT_NE(page.profile, nullptr);
      // For tagged formats only the profile is compared; the pixel check further down is for the
      // converted ones.
      EXPECT_EQ(page.profile->bytes, ProfileBytes(TestProfile::AdobeRgb));
      continue;
    }
    EXPECT_EQ(page.profile, nullptr);
    // The bitmap is flat, so one inner pixel stands for the rest. The step uses the decoded page's
    // own sample count, which need not be the three of the source.
    const std::uint8_t *p = page.row(3) + 3 * page.samples_per_pixel;
    const drawing_test::Rgba written{p[0], p[1], p[2], 255};
    EXPECT_TRUE(Near(written, srgb, 1)) << written << " expected " << srgb;
  }
}

TEST_F(ColorProfileTest, TiffDataOfAnImageKeepsEachPagesProfile) {
  imaging::Bitmap untagged = FlatTagged(8, TestProfile::AdobeRgb);
  // The middle page has the same pixels as the first but no profile. Standing between two
  // different profiles, it shows whether one page's profile spills over to the next.
  untagged.profile = nullptr;
  const std::vector<imaging::Bitmap> pages = {FlatTagged(8, TestProfile::AdobeRgb), untagged,
                                              FlatTagged(8, TestProfile::SwappedRedGreen)};
  imaging::EncodedBytes file;
  ASSERT_TRUE(imaging::encode_tiff(pages, {}, file));
  id image = appkit_test::NewImageWith(objc::sel<"initWithData:">(),
                                       DataOf({file.data(), file.data() + file.size()}));
  ASSERT_NE(image, nullptr);
  const imaging::Decoded d =
      Decode(BytesOf(objc::send<id>(image, objc::sel<"TIFFRepresentation">())));
  // The count is asserted first because the lines below index the pages.
  ASSERT_EQ(d.pages.size(), 3u);
  EXPECT_EQ(d.pages[0].profile->bytes, ProfileBytes(TestProfile::AdobeRgb));
  EXPECT_EQ(d.pages[1].profile, nullptr);
  EXPECT_EQ(d.pages[2].profile->bytes, ProfileBytes(TestProfile::SwappedRedGreen));
  objc_release(image);
}

}  // namespace
