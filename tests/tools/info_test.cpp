// qvx info on corpus images of each format: the one-line form and the JSON form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

using nlohmann::json;

// One row drives both the JSON test and the one-line test, so a changed value must hold for both
// output forms.
struct InfoCase {
  const char *file;
  const char *format;
  // Size of the whole image, which for several pages is that of the first: tiff/multipage.tiff is
  // listed as 10 x 10 although its last page is 20 x 20.
  int pixels_wide, pixels_high;
  int representations;
  bool alpha;
  // Matched as a substring, so "RGB" accepts a full name such as NSCalibratedRGBColorSpace.
  const char *space;  // part of the colour space name
  int bits;
};

const InfoCase kInfoCases[] = {
    {"png/basn2c08.png", "PNG", 32, 32, 1, false, "RGB", 8},
    {"png/basn6a08.png", "PNG", 32, 32, 1, true, "RGB", 8},
    {"png/basn0g16.png", "PNG", 32, 32, 1, false, "White", 16},
    {"jpeg/testorig.jpg", "JPEG", 227, 149, 1, false, "RGB", 8},
    {"gif/porsche.gif", "GIF", 320, 200, 1, true, "RGB", 8},
    {"tiff/multipage.tiff", "TIFF", 10, 10, 3, false, "RGB", 8},
    {"tiff/hopper_bigtiff.tif", "TIFF", 128, 128, 1, false, "RGB", 8},
    {"bmp/hopper.bmp", "BMP", 128, 128, 1, false, "RGB", 8},
};

// Adds an "s" for every count but 1: 1 gives "1 representation", 3 gives "3 representations".
std::string Counted(int n, const std::string &one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// Checks the image's own values first, then that its first representation agrees with them. It has
// to return void because ASSERT_EQ leaves the function with a plain return; a failure there ends
// this helper, not the calling test.
void ExpectReport(const json &report, const InfoCase &c) {
  EXPECT_EQ(report["format"], c.format);
  EXPECT_EQ(report["pixelsWide"], c.pixels_wide);
  EXPECT_EQ(report["pixelsHigh"], c.pixels_high);
  EXPECT_EQ(report["representationsCount"], c.representations);
  EXPECT_EQ(report["hasAlpha"], c.alpha);
  EXPECT_NE(report["colorSpaceName"].get<std::string>().find(c.space), std::string::npos);
  EXPECT_EQ(report["bitsPerSample"], c.bits);
  const json &reps = report["representations"];
  // Must come before the reps[0] reads below: indexing a const json array past its end is
  // undefined.
  ASSERT_EQ(reps.size(), static_cast<std::size_t>(c.representations));
  for (const char *key :
       {"pixelsWide", "pixelsHigh", "bitsPerSample", "colorSpaceName", "hasAlpha"}) {
    // Compared with the report itself rather than with the case, which ties the image's summary
    // values to representation 0.
    EXPECT_EQ(reps[0][key], report[key]) << key;
  }
  EXPECT_EQ(reps[0]["isOpaque"], !c.alpha);
  // Only the sign is checked, since the size in points depends on the resolution a file states and
  // the cases do not list it.
  EXPECT_GT(reps[0]["size"]["width"].get<double>(), 0);
}

TEST(ToolInfo, JsonDescribesEachFormat) {
  for (const InfoCase &c : kInfoCases) {
    // Failures inside ExpectReport point at lines of that helper, so the trace is what tells which
    // corpus file was being checked.
    SCOPED_TRACE(c.file);
    QvxRun run = RunQvx({"info", "--json", qvxtest::CorpusPath(c.file)});
    // Stops before the parse, because json::parse throws on text that is not JSON and would hide
    // the program's own message.
    ASSERT_EQ(run.status, 0) << run.err;
    json reports = json::parse(run.out);
    // The output is an array even for a single file, with one entry per file described.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["file"], qvxtest::CorpusPath(c.file));
    ExpectReport(reports[0], c);
  }
}

// The line is matched in three pieces, which leaves the point size and the full colour space name
// free. For jpeg/testorig.jpg they are "<path>: JPEG, 227x149 pixels, ", then " points, 1
// representation, no alpha, ", then ", 8 bits per sample, valid" with its newline.
TEST(ToolInfo, LineDescribesEachFormat) {
  for (const InfoCase &c : kInfoCases) {
    QvxRun run = RunQvx({"info", qvxtest::CorpusPath(c.file)});
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    // Still one line for the TIFF with three pages: representations are counted here, not listed.
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    std::string start = qvxtest::CorpusPath(c.file) + ": " + c.format + ", " +
                        std::to_string(c.pixels_wide) + "x" + std::to_string(c.pixels_high) +
                        " pixels, ";
    std::string middle = " points, " + Counted(c.representations, "representation") + ", " +
                         (c.alpha ? "alpha" : "no alpha") + ", ";
    std::string end = ", " + std::to_string(c.bits) + " bits per sample, valid\n";
    EXPECT_TRUE(run.out.starts_with(start)) << run.out;
    EXPECT_NE(run.out.find(middle), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(end)) << run.out;
  }
}

// Without a resolution chunk a PNG is as many points as pixels; with one, the image is as
// large as its representation.
TEST(ToolInfo, PointSize) {
  QvxRun run = RunQvx({"info", qvxtest::CorpusPath(kPlainImage)});
  EXPECT_EQ(run.out, qvxtest::CorpusPath(kPlainImage) +
                         ": PNG, 32x32 pixels, 32x32 points, 1 representation, no alpha, "
                         "NSCalibratedRGBColorSpace, 8 bits per sample, valid\n");
  QvxRun json_run = RunQvx({"info", "--json", qvxtest::CorpusPath("png/cdfn2c08.png")});
  ASSERT_EQ(json_run.status, 0) << json_run.err;
  json report = json::parse(json_run.out)[0];
  // Keeps the equality below from passing on two sizes that are both zero.
  EXPECT_GT(report["size"]["width"].get<double>(), 0);
  EXPECT_EQ(report["size"], report["representations"][0]["size"]);
}

// A loaded image's attributes as the getter rows answer them: Cocoa's defaults, colour
// matching and multiple-resolution matching on and the other flags off, no name, and a clear
// background colour.
TEST(ToolInfo, JsonHoldsTheImageAttributes) {
  QvxRun run = RunQvx({"info", "--json", qvxtest::CorpusPath(kPlainImage)});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole object is compared, so an attribute that is added, missing or renamed fails the test
  // as well as a wrong value. Numbers compare by value, so 0 also matches 0.0.
  json expected = json::parse(R"({
    "isValid": true, "isFlipped": false, "isTemplate": false,
    "cacheDepthMatchesImageDepth": false, "usesEPSOnResolutionMismatch": false,
    "prefersColorMatch": true, "matchesOnMultipleResolution": true,
    "isCachedSeparately": false, "isDataRetained": false, "scalesWhenResized": false,
    "cacheMode": 0, "name": "",
    "backgroundColor": {"red": 0, "green": 0, "blue": 0, "alpha": 0}})");
  EXPECT_EQ(json::parse(run.out)[0]["attributes"], expected);
}

// Pages of 10 x 10, 10 x 10 and 20 x 20 pixels; the first stands for the image.
TEST(ToolInfo, EveryPageOfAMultiPageTiff) {
  QvxRun run = RunQvx({"info", "--json", qvxtest::CorpusPath("tiff/multipage.tiff")});
  ASSERT_EQ(run.status, 0) << run.err;
  json report = json::parse(run.out)[0];
  EXPECT_EQ(report["pixelsWide"], 10);
  const json &reps = report["representations"];
  ASSERT_EQ(reps.size(), 3u);
  // Each page is square and has as many points as pixels, so one side length serves for the width,
  // the height and the point width.
  const int kSides[] = {10, 10, 20};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reps[i]["pixelsWide"], kSides[i]) << "page " << i;
    EXPECT_EQ(reps[i]["pixelsHigh"], kSides[i]) << "page " << i;
    EXPECT_EQ(reps[i]["size"]["width"], kSides[i]) << "page " << i;
  }
}

TEST(ToolInfo, SeveralFilesInOrderWithTheBadOnesOnStandardError) {
  qvxtest::ScratchFolder folder;
  // The name ends in .png but the content is text, so the refusal must come from the bytes and not
  // from the extension.
  qvxtest::WriteFile(folder / "text.png", "not an image");
  // The bad file stands between two good ones, which shows that the run carries on after a
  // failure.
  std::vector<std::string> files{qvxtest::CorpusPath("gif/porsche.gif"), folder / "text.png",
                                 qvxtest::CorpusPath("bmp/hopper.bmp")};
  QvxRun lines = RunQvx({"info", files[0], files[1], files[2]});
  // One bad file is enough for status 1, even though the other two are described.
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.err, "qvx: " + files[1] + ": not an image\n");
  std::vector<std::string> out = Lines(lines.out);
  // Guards the indexing below. The bad file leaves no line on standard output, so hopper.bmp,
  // third among the arguments, is out[1].
  ASSERT_EQ(out.size(), 2u) << lines.out;
  EXPECT_TRUE(out[0].starts_with(files[0] + ": GIF, ")) << out[0];
  EXPECT_TRUE(out[1].starts_with(files[2] + ": BMP, ")) << out[1];
  QvxRun json_run = RunQvx({"info", "--json", files[0], files[1], files[2]});
  EXPECT_EQ(json_run.status, 1);
  json reports = json::parse(json_run.out);
  // The JSON array leaves the bad file out too, with no placeholder, so a reader must match
  // entries by "file" and not by position.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["file"], files[0]);
  EXPECT_EQ(reports[1]["file"], files[2]);
}

// Names are JSON strings whatever they hold.
TEST(ToolInfo, JsonKeepsAnyFileName) {
  qvxtest::ScratchFolder folder;
  // The name holds a double quote, a backslash, a tab and a two-byte UTF-8 letter. The first three
  // must be escaped in JSON; the last must come through as the same two bytes.
  std::string name = folder / "quote\" back\\slash\ttab \xc3\xa9.png";
  // The content is a good PNG, so only the name can make this run differ from an ordinary one.
  qvxtest::WriteFile(name, qvxtest::ReadFile(qvxtest::CorpusPath(kPlainImage)));
  QvxRun run = RunQvx({"info", "--json", name});
  ASSERT_EQ(run.status, 0) << run.err;
  // Parsing undoes the escapes, so the result is compared with the raw name, whichever escape
  // style was written.
  EXPECT_EQ(json::parse(run.out)[0]["file"], name);
}

TEST(ToolInfo, StandardInput) {
  QvxInput input;
  // The file is opened as descriptor 0 of the child; the program sees only "-" and reports that as
  // the name.
  input.stdin_path = qvxtest::CorpusPath("jpeg/testorig.jpg");
  QvxRun run = RunQvx({"info", "-"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("-: JPEG, 227x149 pixels, ")) << run.out;
}

}  // namespace
}  // namespace tooltest
