// qvx convert on corpus images: a round trip through each output format, read back with
// qvx info; the TIFF compressions and the JPEG factor; scaling proportionally and exactly,
// fading, flipping; the point size and the resolution files state; standard input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "corpus_files.hpp"
#include "image_peek.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

using nlohmann::json;

// The report of qvx info --json on one file that must be an image.
json InfoOf(const std::string &path) {
  QvxRun run = RunQvx({"info", "--json", path});
  EXPECT_EQ(run.status, 0) << path << ": " << run.err;
  json reports = json::parse(run.out, nullptr, false);
  return reports.is_array() && reports.size() == 1 ? reports[0] : json();
}

// Converts and expects success with nothing on standard error and no file but the output.
void ConvertOk(const qvxtest::ScratchFolder &folder, std::vector<std::string> args) {
  args.insert(args.begin(), "convert");
  QvxRun run = RunQvx(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string &name : folder.Entries()) {
    EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
  }
}

struct FormatCase {
  const char *extension;
  const char *format;
};

void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.extension; }

class ToolRoundTrip : public testing::TestWithParam<FormatCase> {};

TEST_P(ToolRoundTrip, OutputReadsBackInItsFormatAndSize) {
  qvxtest::ScratchFolder folder;
  std::string out = folder / (std::string("out.") + GetParam().extension);
  ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), out});
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{std::string("out.") + GetParam().extension});
  json info = InfoOf(out);
  EXPECT_EQ(info["format"], GetParam().format);
  EXPECT_EQ(info["pixelsWide"], 32);
  EXPECT_EQ(info["pixelsHigh"], 32);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ToolRoundTrip,
                         testing::Values(FormatCase{"png", "PNG"}, FormatCase{"jpg", "JPEG"},
                                         FormatCase{"JPEG", "JPEG"}, FormatCase{"tif", "TIFF"},
                                         FormatCase{"tiff", "TIFF"}, FormatCase{"gif", "GIF"},
                                         FormatCase{"bmp", "BMP"}),
                         [](const auto &param) { return std::string(param.param.extension); });

// The TIFF compression code asked for (Cocoa's) and the ones a file may carry for it: a JPEG
// request may be written as the current JPEG scheme, 7.
TEST(ToolConvert, TiffCompressionIsTheOneAskedFor) {
  qvxtest::ScratchFolder folder;
  const std::pair<const char *, std::vector<int>> kCompressions[] = {
      {"none", {1}}, {"lzw", {5}}, {"packbits", {32773}}, {"jpeg", {6, 7}}};
  for (const auto &[name, codes] : kCompressions) {
    std::string out = folder / (std::string(name) + ".tif");
    ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), out, "--tiff-compression", name});
    std::optional<int> written = qvxtest::TiffCompression(qvxtest::ReadFile(out));
    ASSERT_TRUE(written.has_value()) << name;
    EXPECT_NE(std::find(codes.begin(), codes.end(), *written), codes.end())
        << name << " written as " << *written;
  }
  ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), folder / "default.tif"});
  EXPECT_EQ(qvxtest::TiffCompression(qvxtest::ReadFile(folder / "default.tif")), 1);
}

// Fax compressions are for one bit a pixel: a colour image is written without compression, as
// for any code that does not apply to the image.
TEST(ToolConvert, FaxCompressionOfAColourImageWritesItUncompressed) {
  for (const char *name : {"fax3", "fax4"}) {
    SCOPED_TRACE(name);
    qvxtest::ScratchFolder folder;
    ConvertOk(folder,
              {qvxtest::CorpusPath(kPlainImage), folder / "out.tif", "--tiff-compression", name});
    EXPECT_EQ(qvxtest::TiffCompression(qvxtest::ReadFile(folder / "out.tif")), 1);
  }
}

// A lower factor compresses the same photo more, in JPEG files and in TIFF's JPEG compression.
TEST(ToolConvert, JpegQualityChangesTheFile) {
  qvxtest::ScratchFolder folder;
  std::string photo = qvxtest::CorpusPath("jpeg/testorig.jpg");
  ConvertOk(folder, {photo, folder / "low.jpg", "--quality", "0.1"});
  ConvertOk(folder, {photo, folder / "high.jpg", "--quality=1"});
  EXPECT_LT(qvxtest::ReadFile(folder / "low.jpg").size(),
            qvxtest::ReadFile(folder / "high.jpg").size());
}

TEST(ToolConvert, QualityOfTiffJpegChangesTheFile) {
  qvxtest::ScratchFolder folder;
  std::string photo = qvxtest::CorpusPath("jpeg/testorig.jpg");
  ConvertOk(folder, {photo, folder / "low.tif", "--tiff-compression", "jpeg", "--quality", "0.1"});
  ConvertOk(folder, {photo, folder / "high.tif", "--tiff-compression", "jpeg", "--quality", "1"});
  EXPECT_LT(qvxtest::ReadFile(folder / "low.tif").size(),
            qvxtest::ReadFile(folder / "high.tif").size());
}

struct SizeCase {
  const char *source;  // in the corpus, or "@" for a 603 x 339 PNG made from testorig.jpg
  std::vector<std::string> options;
  int wide;
  int high;
};

void PrintTo(const SizeCase &c, std::ostream *out) {
  *out << c.source << " " << testing::PrintToString(c.options);
}

// testorig.jpg is 227 x 149 pixels and points; hopper.jpg 128 x 128 pixels at 96 dpi, so 96 x 96
// points. Outputs are whole pixels, inside the box unless --exact or --longer-side says
// otherwise, and state one resolution for both axes.
const SizeCase kSizeCases[] = {
    {"jpeg/testorig.jpg", {"--size", "100x100"}, 100, 66},
    {"jpeg/testorig.jpg", {"--size", "100x10"}, 15, 10},
    {"jpeg/testorig.jpg", {"--size", "100"}, 100, 66},
    {"jpeg/testorig.jpg", {"--size", "100x"}, 100, 66},
    {"jpeg/testorig.jpg", {"--size", "x50"}, 76, 50},
    {"jpeg/testorig.jpg", {"--size", "100x100", "--exact"}, 100, 100},
    {"jpeg/testorig.jpg", {"--size", "100x100", "--fade", "1"}, 100, 66},
    // imageByScalingToSize's rule: the longer side takes its length, the other follows.
    {"jpeg/testorig.jpg", {"--size", "100x10", "--longer-side"}, 100, 66},
    {"jpeg/testorig.jpg", {"--size", "1x1000"}, 1, 1},
    // Enlarged unless --no-enlarge; --no-enlarge still shrinks.
    {"jpeg/testorig.jpg", {"--size", "454x1000"}, 454, 298},
    {"jpeg/testorig.jpg", {"--size", "454x1000", "--no-enlarge"}, 227, 149},
    {"jpeg/testorig.jpg", {"--size", "100", "--no-enlarge"}, 100, 66},
    // The box is in points, and scaled images have one pixel a point: hopper's 96 points
    // (128 pixels) into 48 x 48 give 48 pixels.
    {"jpeg/hopper.jpg", {"--size", "48x48"}, 48, 48},
    {"jpeg/hopper.jpg", {"--size", "200", "--no-enlarge"}, 128, 128},
    // 339 x 256 / 603 is 143.9: 144 rows, not a 145th partly covered one.
    {"@", {"--size", "256x256"}, 256, 144},
    {"@", {"--size", "10x10", "--longer-side"}, 10, 6},
};

class ToolSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ToolSize, OutputIsWholePixelsAtOneResolution) {
  const SizeCase &c = GetParam();
  qvxtest::ScratchFolder folder;
  std::string source = qvxtest::CorpusPath(c.source);
  if (std::string(c.source) == "@") {
    source = folder / "wide.png";
    ConvertOk(folder,
              {qvxtest::CorpusPath("jpeg/testorig.jpg"), source, "--size", "603x339", "--exact"});
  }
  for (const char *name : {"out.png", "out.jpg", "out.bmp"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args{source, folder / name};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ConvertOk(folder, args);
    json info = InfoOf(folder / name);
    EXPECT_EQ(info["pixelsWide"], c.wide);
    EXPECT_EQ(info["pixelsHigh"], c.high);
    // A PNG at 72 dpi states none.
    std::optional<qvxtest::Dpi> dpi = qvxtest::FileResolution(qvxtest::ReadFile(folder / name));
    if (dpi) {
      EXPECT_EQ(dpi->x, dpi->y);
    }
    EXPECT_TRUE(dpi || std::string(name) == "out.png");
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, ToolSize, testing::ValuesIn(kSizeCases));

// Without --size every format keeps the source's pixels and states its resolution: hopper.jpg
// has 128 x 128 pixels at 96 dpi, also when it is only faded or flipped.
TEST(ToolConvert, EveryFormatKeepsThePixelsAndTheResolution) {
  qvxtest::ScratchFolder folder;
  const std::vector<std::string> kTransforms[] = {{}, {"--fade", "0.5"}, {"--flip"}};
  for (const std::vector<std::string> &transform : kTransforms) {
    for (const char *name : {"out.png", "out.jpg", "out.bmp", "out.tif", "out.gif"}) {
      SCOPED_TRACE(std::string(name) + " " + testing::PrintToString(transform));
      std::vector<std::string> args{qvxtest::CorpusPath("jpeg/hopper.jpg"), folder / name};
      args.insert(args.end(), transform.begin(), transform.end());
      ConvertOk(folder, args);
      json info = InfoOf(folder / name);
      EXPECT_EQ(info["pixelsWide"], 128);
      EXPECT_EQ(info["pixelsHigh"], 128);
      if (std::string(name) == "out.gif") continue;  // no field for a resolution
      std::optional<qvxtest::Dpi> dpi = qvxtest::FileResolution(qvxtest::ReadFile(folder / name));
      ASSERT_TRUE(dpi.has_value());
      EXPECT_NEAR(dpi->x, 96, 0.05);
      EXPECT_NEAR(dpi->y, 96, 0.05);
    }
  }
}

TEST(ToolConvert, FadeMakesAnOpaqueImageTranslucent) {
  qvxtest::ScratchFolder folder;
  ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), folder / "plain.png"});
  ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), folder / "faded.png", "--fade", "0.5"});
  EXPECT_EQ(InfoOf(folder / "plain.png")["hasAlpha"], false);
  json faded = InfoOf(folder / "faded.png");
  EXPECT_EQ(faded["hasAlpha"], true);
  EXPECT_EQ(faded["pixelsWide"], 32);
}

// Flipped, row y holds what row 31 - y held; drawn at the same size, so within a step of
// rounding.
TEST(ToolConvert, FlipTurnsTheRowsUpsideDown) {
  qvxtest::ScratchFolder folder;
  ConvertOk(folder,
            {qvxtest::CorpusPath(kPlainImage), folder / "plain.bmp", "--size", "32x32", "--exact"});
  ConvertOk(folder, {qvxtest::CorpusPath(kPlainImage), folder / "flipped.bmp", "--flip"});
  std::optional<qvxtest::BmpRows> plain =
      qvxtest::ReadBmpRows(qvxtest::ReadFile(folder / "plain.bmp"));
  std::optional<qvxtest::BmpRows> flipped =
      qvxtest::ReadBmpRows(qvxtest::ReadFile(folder / "flipped.bmp"));
  ASSERT_TRUE(plain && flipped);
  ASSERT_EQ(plain->rows.size(), 32u);
  ASSERT_EQ(flipped->rows.size(), 32u);
  EXPECT_GT(qvxtest::LargestByteDifference(plain->rows[0], plain->rows[31]), 16) << "rows differ";
  for (std::size_t y = 0; y < 32; ++y) {
    EXPECT_LE(qvxtest::LargestByteDifference(flipped->rows[y], plain->rows[31 - y]), 1)
        << "row " << y;
  }
}

TEST(ToolConvert, StandardInputAndOutput) {
  qvxtest::ScratchFolder folder;
  QvxInput input;
  input.stdin_path = qvxtest::CorpusPath(kPlainImage);
  QvxRun piped = RunQvx({"convert", "-", "-", "--format", "gif"}, input);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  EXPECT_TRUE(piped.out.starts_with("GIF8")) << piped.out.substr(0, 8);
  QvxRun to_file = RunQvx({"convert", "-", folder / "in.png"}, input);
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  QvxRun to_stdout = RunQvx({"convert", folder / "in.png", "-", "--format=.PNG"});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, qvxtest::ReadFile(folder / "in.png"));
  EXPECT_TRUE(to_stdout.out.starts_with("\x89PNG"));
}

// Without --format, standard output gets the input's format: by the input's name, or by its
// signature bytes when it is standard input.
TEST(ToolConvert, StandardOutputWithoutFormatKeepsTheInputsFormat) {
  QvxRun named = RunQvx({"convert", qvxtest::CorpusPath("jpeg/hopper.jpg"), "-"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(named.out.starts_with("\xff\xd8\xff")) << named.out.substr(0, 4);
  QvxInput input;
  input.stdin_path = qvxtest::CorpusPath("gif/porsche.gif");
  QvxRun piped = RunQvx({"convert", "-", "-"}, input);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("GIF8")) << piped.out.substr(0, 6);
}

// An output that keeps one image of several says so in one line; TIFF keeps every page.
TEST(ToolConvert, DroppedPagesAndFramesAreSaid) {
  qvxtest::ScratchFolder folder;
  const struct {
    const char *input;
    const char *output;
    std::vector<std::string> options;
    const char *note;  // "" for none
  } cases[] = {
      {"tiff/multipage.tiff", "out.png", {}, "3 pages; only the first is written"},
      {"tiff/multipage.tiff", "out.jpg", {}, "3 pages; only the first is written"},
      {"tiff/multipage.tiff", "out.tif", {}, ""},
      {"tiff/multipage.tiff", "faded.tif", {"--fade", "0.5"}, "3 pages; only the first is written"},
      {"gif/chi.gif", "chi.png", {}, "31 frames; only the first is written"},
      {"gif/chi.gif", "chi.tif", {}, "31 frames; only the first is written"},
      {"gif/porsche.gif", "out.png", {}, ""},
  };
  for (const auto &c : cases) {
    std::string input = qvxtest::CorpusPath(c.input);
    std::vector<std::string> args{"convert", input, folder / c.output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
    std::string expected = *c.note ? "qvx: " + input + ": " + c.note + "\n" : "";
    EXPECT_EQ(run.err, expected) << c.input << " to " << c.output;
  }
  QvxRun pages = RunQvx({"info", "--json", folder / "out.tif"});
  EXPECT_NE(pages.out.find("\"representationsCount\": 3"), std::string::npos) << pages.out;
}

struct PointSizeCase {
  const char *extension;
  bool states_resolution;  // GIF has no field for it
  double dpi_step;         // how finely the format counts: PNG and BMP in pixels per metre
};

void PrintTo(const PointSizeCase &c, std::ostream *out) { *out << c.extension; }

class ToolPointSize : public testing::TestWithParam<PointSizeCase> {};

// hopper.jpg is 128 x 128 pixels at 72 dpi. At 64 x 32 points its pixels stay, and the file
// states 72 x pixels / points: 144 dpi across, 288 down.
TEST_P(ToolPointSize, PixelsStayAndTheFileStatesTheResolutionTheSizeImplies) {
  const PointSizeCase &c = GetParam();
  qvxtest::ScratchFolder folder;
  std::string out = folder / (std::string("out.") + c.extension);
  ConvertOk(folder, {qvxtest::CorpusPath("jpeg/hopper.jpg"), out, "--size-points", "64x32"});
  json info = InfoOf(out);
  EXPECT_EQ(info["pixelsWide"], 128);
  EXPECT_EQ(info["pixelsHigh"], 128);
  if (!c.states_resolution) return;
  std::optional<qvxtest::Dpi> dpi = qvxtest::FileResolution(qvxtest::ReadFile(out));
  ASSERT_TRUE(dpi.has_value());
  EXPECT_NEAR(dpi->x, 144, c.dpi_step);
  EXPECT_NEAR(dpi->y, 288, c.dpi_step);
  EXPECT_NEAR(info["size"]["width"].get<double>(), 64, 0.01);
  EXPECT_NEAR(info["size"]["height"].get<double>(), 32, 0.01);
  EXPECT_EQ(info["size"], info["representations"][0]["size"]);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ToolPointSize,
                         testing::Values(PointSizeCase{"png", true, 0.0254},
                                         PointSizeCase{"jpg", true, 0},
                                         PointSizeCase{"tif", true, 1e-9},
                                         PointSizeCase{"bmp", true, 0.0254},
                                         PointSizeCase{"gif", false, 0}),
                         [](const auto &param) { return std::string(param.param.extension); });

// Scaled to 64 x 64 pixels, then given 32 x 32 points: a thumbnail at twice the resolution.
TEST(ToolConvert, SizeThenPointSizeMakesADenseThumbnail) {
  qvxtest::ScratchFolder folder;
  for (const char *name : {"thumb.png", "thumb.jpg"}) {
    SCOPED_TRACE(name);
    ConvertOk(folder, {qvxtest::CorpusPath("jpeg/testorig.jpg"), folder / name, "--size", "64x64",
                       "--exact", "--size-points", "32x32"});
    json info = InfoOf(folder / name);
    EXPECT_EQ(info["pixelsWide"], 64);
    EXPECT_EQ(info["pixelsHigh"], 64);
    std::optional<qvxtest::Dpi> dpi = qvxtest::FileResolution(qvxtest::ReadFile(folder / name));
    ASSERT_TRUE(dpi.has_value());
    EXPECT_NEAR(dpi->x, 144, 0.0254);
    EXPECT_NEAR(dpi->y, 144, 0.0254);
  }
}

// Without --size-points a file's own resolution goes out as it came in: hopper.png states
// 3779 pixels per metre (96 dpi).
TEST(ToolConvert, StatedResolutionGoesBackOutUnchanged) {
  qvxtest::ScratchFolder folder;
  std::string in = qvxtest::CorpusPath("png/hopper.png");
  std::optional<qvxtest::Dpi> stated = qvxtest::FileResolution(qvxtest::ReadFile(in));
  ASSERT_TRUE(stated.has_value());
  for (const char *name : {"same.png", "same.tif"}) {
    ConvertOk(folder, {in, folder / name});
    std::optional<qvxtest::Dpi> written = qvxtest::FileResolution(qvxtest::ReadFile(folder / name));
    ASSERT_TRUE(written.has_value()) << name;
    EXPECT_NEAR(written->x, stated->x, 1e-3) << name;
    EXPECT_NEAR(written->y, stated->y, 1e-3) << name;
  }
}

}  // namespace
}  // namespace tooltest
