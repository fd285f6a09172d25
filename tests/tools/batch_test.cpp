// qvx convert --out-dir: worker processes, one failure line per bad input, the other inputs
// converted, and the progress line only on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

using nlohmann::json;

// Inputs that are no images, in a folder of their own.
std::vector<std::string> TextInputs(const qvxtest::ScratchFolder &folder, int count) {
  // The names end in .png but the contents are text, so a conversion has to fail on what the file
  // holds. The number in each name lets a failure line be matched to its input.
  std::vector<std::string> inputs;
  for (int i = 0; i < count; ++i) {
    std::string path = folder / ("text" + std::to_string(i) + ".png");
    qvxtest::WriteFile(path, "no image " + std::to_string(i));
    inputs.push_back(path);
  }
  return inputs;
}

// Puts the inputs straight after the command and the options last: two inputs a and b with -j 2
// give convert a b --out-dir dir -j 2.
std::vector<std::string> BatchArgs(const std::vector<std::string> &inputs, const std::string &dir,
                                   std::vector<std::string> options) {
  std::vector<std::string> args{"convert"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.insert(args.end(), {"--out-dir", dir});
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// Each input named on exactly one line of `err`, and nothing else there.
void ExpectOneLineEach(const std::string &err, const std::vector<std::string> &inputs,
                       const std::string &reason) {
  // Worker processes may finish in any order, so both lists are sorted before they are compared.
  // Comparing whole lists also catches a line that is missing, doubled or extra.
  std::vector<std::string> lines = Lines(err);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected;
  for (const std::string &input : inputs) expected.push_back("qvx: " + input + ": " + reason);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

TEST(ToolBatch, EveryFailureIsOneLineNamingItsFile) {
  qvxtest::ScratchFolder inputs_folder, out;
  std::vector<std::string> inputs = TextInputs(inputs_folder, 7);
  // Seven inputs with one worker, with a number that does not divide them evenly, and with more
  // workers than there are inputs. The output folder is shared by the three runs and has to be
  // empty after each.
  for (const char *jobs : {"1", "3", "16"}) {
    QvxRun run = RunQvx(BatchArgs(inputs, out.path(), {"--format", "bmp", "-j", jobs}));
    EXPECT_EQ(run.status, 1) << jobs;
    ExpectOneLineEach(run.err, inputs, "not an image");
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "a progress line off a terminal";
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(out.Entries().empty()) << jobs;
  }
}

TEST(ToolBatch, ProgressLineOnlyOnATerminal) {
  qvxtest::ScratchFolder inputs_folder, out;
  std::vector<std::string> inputs = TextInputs(inputs_folder, 3);
  QvxInput terminal;
  terminal.stderr_on_terminal = true;
  QvxRun run = RunQvx(BatchArgs(inputs, out.path(), {"--format", "png", "-j", "2"}), terminal);
  EXPECT_EQ(run.status, 1);
  // The carriage return takes the cursor back to the start of the line, so each progress line
  // overwrites the one before it. The count starts at 0, and failed inputs count as done.
  EXPECT_NE(run.err.find("\rconverting: 0 of 3 done"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\rconverting: 3 of 3 done, 3 failed"), std::string::npos) << run.err;
  for (const std::string &input : inputs) {
    // Searched for one by one, because progress text is mixed into the same stream and
    // ExpectOneLineEach would trip over it.
    EXPECT_NE(run.err.find("qvx: " + input + ": not an image\n"), std::string::npos) << run.err;
  }
  // The last progress line is blanked out, so that only the failures stay on the screen.
  EXPECT_TRUE(run.err.ends_with(" \r")) << run.err;
}

TEST(ToolBatch, ConvertsTheGoodInputsAndReportsTheBadOne) {
  qvxtest::ScratchFolder inputs_folder, out;
  std::vector<std::string> bad = TextInputs(inputs_folder, 1);
  // The bad input stands in the middle, so the images after it show that the batch goes on past a
  // failure.
  std::vector<std::string> inputs{
      qvxtest::CorpusPath(kPlainImage), qvxtest::CorpusPath("gif/porsche.gif"), bad[0],
      qvxtest::CorpusPath("bmp/hopper.bmp"), qvxtest::CorpusPath("jpeg/testorig.jpg")};
  QvxRun run = RunQvx(BatchArgs(inputs, out.path(), {"--format", "png", "-j", "2"}));
  EXPECT_EQ(run.status, 1);
  ExpectOneLineEach(run.err, bad, "not an image");
  // Each output takes its input's base name with the extension of the new format: gif/porsche.gif
  // becomes porsche.png. The list is in name order, not in the order of the inputs.
  EXPECT_EQ(out.Entries(), (std::vector<std::string>{"basn2c08.png", "hopper.png", "porsche.png",
                                                     "testorig.png"}));
  // The four widths all differ, so an image written under another input's name would show up here.
  const std::pair<const char *, int> kWidths[] = {
      {"basn2c08.png", 32}, {"hopper.png", 128}, {"porsche.png", 320}, {"testorig.png", 227}};
  for (auto [name, width] : kWidths) {
    QvxRun info = RunQvx({"info", "--json", out / name});
    // Stops before the parse, which throws on text that is not JSON. The report is an array with
    // one element for each file described, hence the index 0.
    ASSERT_EQ(info.status, 0) << name << ": " << info.err;
    json report = json::parse(info.out)[0];
    EXPECT_EQ(report["format"], "PNG") << name;
    EXPECT_EQ(report["pixelsWide"], width) << name;
  }
}

TEST(ToolBatch, EachInputKeepsItsFormatWithoutFormat) {
  qvxtest::ScratchFolder out;
  QvxRun run = RunQvx(
      BatchArgs({qvxtest::CorpusPath("gif/porsche.gif"), qvxtest::CorpusPath("bmp/hopper.bmp")},
                out.path(), {"-j", "2"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(out.Entries(), (std::vector<std::string>{"hopper.bmp", "porsche.gif"}));
  // The leading bytes are checked as well as the names, since a file could have the right
  // extension and hold another format. GIF8 begins both GIF87a and GIF89a.
  EXPECT_TRUE(qvxtest::ReadFile(out / "porsche.gif").starts_with("GIF8"));
  EXPECT_TRUE(qvxtest::ReadFile(out / "hopper.bmp").starts_with("BM"));
}

}  // namespace
}  // namespace tooltest
