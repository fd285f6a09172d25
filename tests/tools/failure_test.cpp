// Files that cannot be described or converted: one line naming the file and the reason,
// status 1, and no output file, not even in part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

// Inputs that fail whatever the plug-in can do, made in the scratch folder.
struct BadInput {
  // A trailing '/' asks for a folder and is not part of the name finally used.
  const char *name;
  const char *bytes;  // nil: the name is not made (or is a folder when it ends with '/')
  // The text expected after the file name, without the newline that ends it.
  const char *reason;
};

// InfoReportsEveryBadFile picks entries 0 and 2 by index, so a reordering changes what it tests.
// The last entry has a whole PNG signature and nothing after it, hence a reason that names the
// format, unlike the text and the empty file.
const BadInput kBadInputs[] = {
    {"missing.png", nullptr, "No such file or directory"},
    {"folder.png/", nullptr, "Is a directory"},
    {"text.png", "this is not an image\n", "not an image"},
    {"empty.png", "", "not an image"},
    {"signature-only.png", "\x89PNG\r\n\x1a\n", "PNG: file is truncated"},
};

// Returns the path to hand to qvx, with the slash removed, so "folder.png/" is reported as
// "folder.png". The slash is tested before the bytes because a folder entry has null bytes too; a
// null entry without a slash creates nothing. An empty string is not null and makes an empty file.
std::string Make(const qvxtest::ScratchFolder &folder, const BadInput &input) {
  std::string name = input.name;
  if (name.ends_with("/")) {
    name.pop_back();
    mkdir((folder / name).c_str(), 0755);
  } else if (input.bytes != nullptr) {
    qvxtest::WriteFile(folder / name, input.bytes);
  }
  return folder / name;
}

// Compares the whole of standard error, so a second line or an extra warning fails as surely as a
// wrong reason.
void ExpectOneFailure(const QvxRun &run, const std::string &file, const std::string &reason) {
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "qvx: " + file + ": " + reason + "\n");
}

TEST(ToolFailures, InfoNamesTheFileAndTheReason) {
  for (const BadInput &input : kBadInputs) {
    qvxtest::ScratchFolder folder;
    std::string path = Make(folder, input);
    QvxRun run = RunQvx({"info", path});
    ExpectOneFailure(run, path, input.reason);
    EXPECT_EQ(run.out, "") << input.name;
    // With --json the output stays valid JSON even when the only file fails: an empty array, where
    // the plain form prints nothing.
    EXPECT_EQ(RunQvx({"info", "--json", path}).out, "[]\n") << input.name;
  }
}

// One bad file must not stop the next from being tried, and the lines come in argument order.
TEST(ToolFailures, InfoReportsEveryBadFile) {
  qvxtest::ScratchFolder folder;
  std::string a = Make(folder, kBadInputs[0]), b = Make(folder, kBadInputs[2]);
  QvxRun run = RunQvx({"info", a, b});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qvx: " + a + ": No such file or directory\nqvx: " + b + ": not an image\n");
}

TEST(ToolFailures, ConvertLeavesNoOutputFile) {
  for (const BadInput &input : kBadInputs) {
    qvxtest::ScratchFolder folder;
    std::string path = Make(folder, input);
    // Listed after Make, since the bad input itself usually sits in the folder. Any output or
    // temporary file left by the run then shows as a difference.
    std::vector<std::string> before = folder.Entries();
    QvxRun run = RunQvx({"convert", path, folder / "out.png"});
    ExpectOneFailure(run, path, input.reason);
    EXPECT_EQ(folder.Entries(), before) << input.name;
  }
}

TEST(ToolFailures, ExistingOutputIsKeptWhenAConversionFails) {
  qvxtest::ScratchFolder folder;
  qvxtest::WriteFile(folder / "out.png", "the old output");
  qvxtest::WriteFile(folder / "text.png", "not an image");
  QvxRun run = RunQvx({"convert", folder / "text.png", folder / "out.png"});
  ExpectOneFailure(run, folder / "text.png", "not an image");
  EXPECT_EQ(qvxtest::ReadFile(folder / "out.png"), "the old output");
  // Also shows that no temporary file stays beside the old output.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.png", "text.png"}));
}

// Checked before the image is loaded, so these fail the same while rows are being built.
TEST(ToolFailures, OutputFolderThatCannotTakeTheFileIsNamed) {
  qvxtest::ScratchFolder folder;
  qvxtest::WriteFile(folder / "file", "a file, not a folder");
  std::string image = qvxtest::CorpusPath(kPlainImage);
  QvxRun missing = RunQvx({"convert", image, folder / "none/out.png"});
  // The line names the folder that is at fault, "none", and not the output path "none/out.png".
  ExpectOneFailure(missing, folder / "none", "No such file or directory");
  QvxRun not_folder = RunQvx({"convert", image, folder / "file/out.png"});
  ExpectOneFailure(not_folder, folder / "file", "Not a directory");
  QvxRun batch = RunQvx({"convert", image, "--out-dir", folder / "none", "--format", "png"});
  ExpectOneFailure(batch, folder / "none", "No such file or directory");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
}

// The parent folder exists and takes files; it is the output's own name that is occupied, by a
// folder. The listing at the end shows that the folder stays and nothing is left next to it.
TEST(ToolFailures, OutputOverAFolderFailsAtTheRename) {
  qvxtest::ScratchFolder folder;
  mkdir((folder / "taken.png").c_str(), 0755);
  QvxRun run = RunQvx({"convert", qvxtest::CorpusPath(kPlainImage), folder / "taken.png"});
  ExpectOneFailure(run, folder / "taken.png", "Is a directory");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"taken.png"});
}

TEST(ToolFailures, StandardInputThatIsNoImage) {
  qvxtest::ScratchFolder folder;
  qvxtest::WriteFile(folder / "text", "no image here");
  QvxInput input;
  input.stdin_path = folder / "text";
  // With no path to show, the message uses the words "standard input" in the file's place.
  ExpectOneFailure(RunQvx({"info", "-"}, input), "standard input", "not an image");
  QvxRun convert = RunQvx({"convert", "-", "-", "--format", "png"}, input);
  ExpectOneFailure(convert, "standard input", "not an image");
  // Standard output is the image's destination here, so not even a first part of one may reach it.
  EXPECT_EQ(convert.out, "");
}

TEST(ToolFailures, MissingBundlesAreOneLine) {
  qvxtest::ScratchFolder empty;
  QvxInput input;
  // An existing but empty folder, so the bundle is what cannot be found, not the folder.
  input.bundle_dir = empty.path();
  std::string expected = "qvx: no bundle at " + empty.path() + "/QVXFamily.so\n";
  std::string image = qvxtest::CorpusPath(kPlainImage);
  // Covers info, a single conversion, and a batch of two images with -j 2, where the line must
  // still appear once and not once for each image. The first list spells out its type so that the
  // braces around all three can be deduced.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"info", image},
        {"convert", image, empty / "out.png"},
        {"convert", image, qvxtest::CorpusPath("gif/porsche.gif"), "--out-dir", empty.path(),
         "--format", "png", "-j", "2"}}) {
    QvxRun run = RunQvx(args, input);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, expected) << args[0];
  }
  // The same folder was the destination of both conversions, so this also shows that neither wrote
  // an output.
  EXPECT_TRUE(empty.Entries().empty());
}

// A newline or an escape sequence in a file name would split the line or drive the terminal.
TEST(ToolFailures, ControlCharactersInNamesAreEscaped) {
  qvxtest::ScratchFolder folder;
  // Holds a newline, an escape byte and the byte 1, which are to be shown as \n, \e and \x01; the
  // printable "[31m" between them stays as it is.
  std::string name = folder / "a\nb\x1b[31m\x01.png";
  qvxtest::WriteFile(name, "no image");
  std::string shown = folder / "a\\nb\\e[31m\\x01.png";
  // Three routes to the same message: info, one named output, and a batch into a folder.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"info", name},
        {"convert", name, folder / "out.png"},
        {"convert", name, "--out-dir", folder.path(), "--format", "bmp"}}) {
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, "qvx: " + shown + ": not an image\n");
  }
}

TEST(ToolFailures, VersionIsOneLine) {
  QvxRun run = RunQvx({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("qvx ")) << run.out;
  // The prefix alone would also match longer output, so the lines are counted; the version itself
  // is left open.
  EXPECT_EQ(Lines(run.out).size(), 1u);
}

}  // namespace
}  // namespace tooltest
