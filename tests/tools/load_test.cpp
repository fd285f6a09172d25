// qvx load: files turned into file URLs and URLs given as they are, through
// initWithContentsOfURL; what loads is described a representation a line, what does not is one
// line naming the input and the reason. The http cases are served by a server on 127.0.0.1
// that the test runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../appkit/test_http_server.hpp"
#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

using appkit_test::HttpAnswer;
using appkit_test::TestHttpServer;

std::vector<std::uint8_t> BytesOf(const std::string &text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string WorkingFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

// "../" for each folder of an absolute path: "/a/b" gives "../../".
std::string UpToRoot(const std::string &path) {
  std::string up;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') up += "../";
  }
  return path.size() > 1 ? up + "../" : up;
}

struct LoadCase {
  const char *file;
  std::vector<std::string> lines;  // after the first, which names the URL
};

// Point sizes differ from pixel sizes where the file states a resolution (1000 pixels a
// metre: 25.4 dpi); the last page of the TIFF is larger than the others.
const LoadCase kLoadCases[] = {
    {"png/basn2c08.png",
     {": 32x32 points, 1 representation", "  representation 1: 32x32 pixels, 32x32 points"}},
    {"png/cdun2c08.png",
     {": 90.70866394042969x90.70866394042969 points, 1 representation",
      "  representation 1: 32x32 pixels, 90.70866394042969x90.70866394042969 points"}},
    {"tiff/multipage.tiff",
     {": 10x10 points, 3 representations", "  representation 1: 10x10 pixels, 10x10 points",
      "  representation 2: 10x10 pixels, 10x10 points",
      "  representation 3: 20x20 pixels, 20x20 points"}},
};

void ExpectDescribed(const QvxRun &run, const std::string &url, const LoadCase &c) {
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), c.lines.size()) << run.out;
  EXPECT_EQ(lines[0], url + c.lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]) << c.file;
}

TEST(ToolLoad, FilesLoadThroughTheirFileUrls) {
  for (const LoadCase &c : kLoadCases) {
    std::string path = qvxtest::CorpusPath(c.file);
    ExpectDescribed(RunQvx({"load", path}), "file://" + path, c);
  }
}

TEST(ToolLoad, RelativeAndOddFileNamesBecomeAbsolutePercentEncodedUrls) {
  qvxtest::ScratchFolder folder;
  mkdir((folder / "a dir").c_str(), 0755);
  qvxtest::WriteFile(folder / "a dir/50% #1.png",
                     qvxtest::ReadFile(qvxtest::CorpusPath(kLoadCases[0].file)));
  // qvx runs in the test's working folder; the way from there to the scratch folder.
  const std::string cwd = WorkingFolder();
  const std::string way = UpToRoot(cwd) + folder.path().substr(1);
  ExpectDescribed(RunQvx({"load", way + "/a dir/50% #1.png"}),
                  "file://" + cwd + "/" + way + "/a%20dir/50%25%20%231.png", kLoadCases[0]);
}

TEST(ToolLoad, HttpUrlsGoAsTheyAre) {
  const std::string png = qvxtest::ReadFile(qvxtest::CorpusPath(kLoadCases[0].file));
  TestHttpServer server({
      {"/image.png", {200, BytesOf(png)}},
      {"/gone.png", {404, BytesOf(png)}},
      {"/text", {200, BytesOf("not an image\n")}},
  });
  ASSERT_TRUE(server.running());
  ExpectDescribed(RunQvx({"load", server.Url("/image.png")}), server.Url("/image.png"),
                  kLoadCases[0]);
  for (const char *path : {"/gone.png", "/text"}) {
    QvxRun run = RunQvx({"load", server.Url(path)});
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qvx: " + server.Url(path) + ": could not be loaded, or is not an image\n");
  }
  EXPECT_EQ(server.requests(), 3);
}

TEST(ToolLoad, FailuresNameTheInputAndTheReason) {
  qvxtest::ScratchFolder folder;
  mkdir((folder / "folder.png").c_str(), 0755);
  qvxtest::WriteFile(folder / "text.png", "this is not an image\n");
  qvxtest::WriteFile(folder / "empty.png", "");
  const struct {
    std::string input;
    const char *reason;
  } cases[] = {
      {folder / "missing.png", "No such file or directory"},
      {folder / "folder.png", "Is a directory"},
      {folder / "text.png", "not an image"},
      {folder / "empty.png", "not an image"},
      {"file://" + folder / "missing.png", "could not be loaded, or is not an image"},
  };
  for (const auto &c : cases) {
    QvxRun run = RunQvx({"load", c.input});
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qvx: " + c.input + ": " + c.reason + "\n");
  }
}

}  // namespace
}  // namespace tooltest
