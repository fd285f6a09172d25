// The colour profiles bitmap representations keep: NSImageColorSyncProfileData.
#include <gtest/gtest.h>

#include <vector>

#include "appkit_test_support.hpp"
#include "test_profiles.hpp"

namespace {

using ColorProfileTest = LeakCheckedTest;
using appkit_test::DataOf;
using qvxtest::ProfileBytes;
using qvxtest::TestProfile;

id ProfileOf(id rep) {
  return objc::send<id>(rep, objc::sel<"valueForProperty:">(), NSImageColorSyncProfileData);
}

std::vector<std::uint8_t> BytesOf(id data) {
  if (data == nullptr) return {};
  const auto *bytes = objc::send<const std::uint8_t *>(data, objc::sel<"bytes">());
  return {bytes, bytes + objc::send<unsigned>(data, objc::sel<"length">())};
}

void SetProfile(id rep, id data) {
  objc::send<void>(rep, objc::sel<"setProperty:withValue:">(), NSImageColorSyncProfileData, data);
}

id RgbRep() {
  return objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                        DataOf(appkit_test::PngBytes(4, 3)));
}

TEST_F(ColorProfileTest, UntaggedPixelsAnswerNoProfile) {
  id rep = RgbRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(ProfileOf(rep), nullptr);
  EXPECT_EQ(objc::send<id>(rep, objc::sel<"valueForProperty:">(), NSImageCompressionFactor),
            nullptr);
}

TEST_F(ColorProfileTest, AProfileSetIsAnsweredByteForByteAndTheColorSpaceNameStays) {
  id rep = RgbRep();
  ASSERT_NE(rep, nullptr);
  const std::vector<std::uint8_t> adobe = ProfileBytes(TestProfile::AdobeRgb);
  SetProfile(rep, DataOf(adobe));
  EXPECT_EQ(BytesOf(ProfileOf(rep)), adobe);
  EXPECT_EQ(appkit_test::TextOf(objc::send<id>(rep, objc::sel<"colorSpaceName">())),
            "NSCalibratedRGBColorSpace");
  SetProfile(rep, nullptr);
  EXPECT_EQ(ProfileOf(rep), nullptr);
}

TEST_F(ColorProfileTest, ProfilesThatDoNotFitThePixelsLeaveThemUntagged) {
  std::vector<std::uint8_t> truncated = ProfileBytes(TestProfile::AdobeRgb);
  truncated.resize(truncated.size() / 2);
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
    SetProfile(rep, DataOf(ProfileBytes(TestProfile::AdobeRgb)));
    SetProfile(rep, DataOf(c.bytes));
    EXPECT_EQ(ProfileOf(rep), nullptr);
  }
}

}  // namespace
