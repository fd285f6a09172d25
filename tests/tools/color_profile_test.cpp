// Colour profiles through qvx: info names the first representation's profile; convert keeps it
// in PNG and TIFF output and writes sRGB pixels, untagged, for JPEG and BMP and for every drawn
// (scaled, faded, flipped) image.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "corpus_files.hpp"
#include "image_peek.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"
#include "test_profiles.hpp"

namespace tooltest {
namespace {

using nlohmann::json;
using qvxtest::TestProfile;

// Red far above green (200 against 40), so a profile that swaps the two gives a clearly different
// colour once converted.
constexpr std::uint8_t kColour[3] = {200, 40, 30};

// Parsing runs with exceptions off, so output that is not JSON, or not an array of exactly one
// report, comes back as a null value. A failed status is recorded but does not stop the caller.
json InfoOf(const std::string &path) {
  QvxRun run = RunQvx({"info", "--json", path});
  EXPECT_EQ(run.status, 0) << path << ": " << run.err;
  json reports = json::parse(run.out, nullptr, false);
  return reports.is_array() && reports.size() == 1 ? reports[0] : json();
}

// A tagged PNG in the folder, its path.
std::string TaggedFile(const qvxtest::ScratchFolder &folder, TestProfile profile) {
  // The name is fixed, so a second call in the same folder would replace the first file.
  const std::string path = folder / "tagged.png";
  qvxtest::WriteFile(path, qvxtest::TaggedPng(profile, 16, 12, kColour));
  return path;
}

TEST(ToolColorProfile, InfoNamesTheProfileItsColourSpaceAndSize) {
  qvxtest::ScratchFolder folder;
  const std::string made = TaggedFile(folder, TestProfile::AdobeRgb);
  const struct Case {
    std::string path;
    // Null stands for no profile; the braced name and value pairs become a JSON object.
    json expected;
  } cases[] = {
      {made,
       {{"description", "Adobe RGB (1998)"},
        {"colorSpace", "RGB"},
        {"size", qvxtest::ProfileBytes(TestProfile::AdobeRgb).size()}}},
      {qvxtest::CorpusPath("png/icc_profile.png"),
       {{"description", "sRGB IEC61966-2.1"}, {"colorSpace", "RGB"}, {"size", 3144}}},
      {qvxtest::CorpusPath(kPlainImage), nullptr},
      {qvxtest::CorpusPath("jpeg/icc_chunk_order.jpeg"), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // Indexing a report that lacks the key yields null, so an absent profile and an explicit null
    // both match a null expectation.
    EXPECT_EQ(InfoOf(c.path)["colorProfile"], c.expected);
  }
  QvxRun line = RunQvx({"info", made});
  // The text stops before the size, which the JSON cases above already compare.
  EXPECT_NE(line.out.find(", colour profile \"Adobe RGB (1998)\" (RGB, "), std::string::npos)
      << line.out;
  QvxRun plain = RunQvx({"info", qvxtest::CorpusPath(kPlainImage)});
  EXPECT_EQ(plain.out.find("profile"), std::string::npos) << plain.out;
}

TEST(ToolColorProfile, PngAndTiffKeepTheProfileAndDrawnOutputIsUntagged) {
  qvxtest::ScratchFolder folder;
  const std::string tagged = TaggedFile(folder, TestProfile::SwappedRedGreen);
  const json profile = InfoOf(tagged)["colorProfile"];
  // Needed before the loop: with a null here, the rows that keep the profile would compare null
  // with null and pass without proving anything.
  ASSERT_TRUE(profile.is_object());
  const struct Case {
    const char *output;
    std::vector<std::string> options;
    // When false, the output's report must have a null or absent profile.
    bool keeps;
  } cases[] = {
      {"out.png", {}, true},
      {"out.tif", {}, true},
      {"out.jpg", {}, false},
      {"out.bmp", {}, false},
      {"small.png", {"--size", "8x6"}, false},
      {"faded.png", {"--fade", "0.5"}, false},
      {"flipped.tif", {"--flip"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(tagged);
    args.push_back(folder / c.output);
    QvxRun run = RunQvx(args);
    // Fatal, because the next line reads the file this run was to write.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(InfoOf(folder / c.output)["colorProfile"], c.keeps ? profile : json());
  }
}

TEST(ToolColorProfile, BmpOutputHoldsThePixelsConvertedToSrgb) {
  qvxtest::ScratchFolder folder;
  const std::string tagged = TaggedFile(folder, TestProfile::SwappedRedGreen);
  QvxRun run = RunQvx({"convert", tagged, folder / "out.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<qvxtest::BmpRows> rows =
      qvxtest::ReadBmpRows(qvxtest::ReadFile(folder / "out.bmp"));
  ASSERT_TRUE(rows.has_value());
  const std::vector<std::uint8_t> srgb = qvxtest::ConvertedToSrgb(
      TestProfile::SwappedRedGreen, {kColour[0], kColour[1], kColour[2]}, 3);
  // Row 5 and pixel 4 lie inside the 16 x 12 image; at three bytes a pixel, that pixel starts at
  // byte 12.
  const std::string &row = rows->rows[5];
  const auto at = [&](int i) {
    // Without the cast through an unsigned byte, a sample of 200 would read as -56 where char is
    // signed.
    return int(std::uint8_t(row[std::size_t(4 * rows->bytes_per_pixel + i)]));
  };
  // BMP pixels are blue, green, red.
  EXPECT_NEAR(at(2), srgb[0], 1);
  EXPECT_NEAR(at(1), srgb[1], 1);
  EXPECT_NEAR(at(0), srgb[2], 1);
  // Pixels copied without conversion would keep red 200 above green 40 and fail here, whatever the
  // helper computed for the comparisons above.
  EXPECT_GT(at(1), at(2)) << "the swapped profile's red shows as green";
}

}  // namespace
}  // namespace tooltest
