// qvx load: files turned into file URLs and URLs given as they are, through
// initWithContentsOfURL; what loads is described a representation a line, what does not is one
// line naming the input and the reason. The http cases are served by a server on 127.0.0.1
// that the test runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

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

TEST(ToolLoad, RelativeAndOddFileNamesBecomeAbsoluteNormalisedPercentEncodedUrls) {
  qvxtest::ScratchFolder folder;
  mkdir((folder / "a dir").c_str(), 0755);
  qvxtest::WriteFile(folder / "a dir/50% #1.png",
                     qvxtest::ReadFile(qvxtest::CorpusPath(kLoadCases[0].file)));
  // qvx runs in the test's working folder; the way from there to the scratch folder.
  const std::string cwd = WorkingFolder();
  const std::string way = UpToRoot(cwd) + folder.path().substr(1);
  char *real = realpath(folder.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string absolute = real;
  std::free(real);
  ExpectDescribed(RunQvx({"load", way + "/a dir/50% #1.png"}),
                  "file://" + absolute + "/a%20dir/50%25%20%231.png", kLoadCases[0]);
}

// The folder part is resolved: no "/./", "/../" or doubled slashes in the URL.
TEST(ToolLoad, FileUrlsAreNormalised) {
  std::string path = qvxtest::CorpusPath(kLoadCases[0].file);
  std::string folder = path.substr(0, path.rfind('/')), name = path.substr(path.rfind('/') + 1);
  std::string roundabout = folder + "/.//../" + folder.substr(folder.rfind('/') + 1) + "/" + name;
  ExpectDescribed(RunQvx({"load", roundabout}), "file://" + path, kLoadCases[0]);
}

// A FIFO and standard input by its name have no size up front: they are read to their end.
TEST(ToolLoad, FifosAndDevStdinAreReadToTheirEnd) {
  std::string png = qvxtest::CorpusPath(kLoadCases[0].file);
  QvxInput input;
  input.stdin_path = png;
  ExpectDescribed(RunQvx({"load", "/dev/stdin"}, input), "file:///dev/stdin", kLoadCases[0]);
  qvxtest::ScratchFolder folder;
  std::string fifo = folder / "image.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { qvxtest::WriteFile(fifo, qvxtest::ReadFile(png)); });
  QvxRun run = RunQvx({"load", fifo});
  writer.join();
  ExpectDescribed(run, "file://" + fifo, kLoadCases[0]);
}

TEST(ToolLoad, HttpUrlsGoAsTheyAre) {
  const std::string png = qvxtest::ReadFile(qvxtest::CorpusPath(kLoadCases[0].file));
  TestHttpServer server({{"/image.png", {200, BytesOf(png)}}});
  ASSERT_TRUE(server.running());
  ExpectDescribed(RunQvx({"load", server.Url("/image.png")}), server.Url("/image.png"),
                  kLoadCases[0]);
  EXPECT_EQ(server.requests(), 1);
}

// Each way a fetch fails says which it was.
TEST(ToolLoad, HttpFailuresSayWhy) {
  const std::string png = qvxtest::ReadFile(qvxtest::CorpusPath(kLoadCases[0].file));
  TestHttpServer server({
      {"/gone.png", {404, BytesOf(png)}},
      {"/text", {200, BytesOf("not an image\n")}},
      {"/slow.png", {200, BytesOf(png), "", 3000}},
      {"/loop.png", {302, {}, "Location: /loop.png\r\n"}},
  });
  ASSERT_TRUE(server.running());
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{server.Url("/gone.png")}, "HTTP status 404"},
      {{server.Url("/text")}, "not an image"},
      {{server.Url("/slow.png"), "--timeout", "0.3"}, "timed out after 0.3 s"},
      {{server.Url("/gone.png"), "--max-input=100"}, "body larger than 100 bytes"},
      {{server.Url("/loop.png")}, "more than 5 redirects (a redirect loop?)"},
      {{"http://no-such-host.invalid/image.png"}, "no such host no-such-host.invalid"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args{"load"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qvx: " + c.args[0] + ": " + c.reason + "\n");
  }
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
      {"file://" + folder / "missing.png", "No such file or directory"},
      {"file://elsewhere" + folder / "text.png",
       "a file URL of another host (elsewhere) is not read"},
      {"ftp://localhost/image.png", "URLs of the scheme 'ftp' are not loaded"},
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
