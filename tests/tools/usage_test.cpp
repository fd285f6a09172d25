// Command-line mistakes of info, convert and load: one line, status 2, found before any file is
// read or written; and the help of info and convert.
#include <gtest/gtest.h>

#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

// One command line and the text its error must contain. The text is matched as a substring, so a
// case can quote just the telling part and leave the rest of the wording free to change.
struct UsageCase {
  std::vector<std::string> args;  // "@" stands for the scratch folder
  const char *says;               // part of the message
};

// Rows are independent and may be added in any order, but each must hold exactly one mistake, or
// the message found may belong to another. None of the inputs named under "@" is ever created, so
// a row passes only if the mistake is reported ahead of the missing file. Some rows need two
// inputs to clash: x/a.png and y/a.png both come out as a.png in the output folder, and a.png and
// a.jpg clash once "--format gif" gives them the same extension.
const UsageCase kUsageCases[] = {
    {{"info"}, "info needs at least one file"},
    {{"info", "--verbose", "@/in.png"}, "unknown option '--verbose'"},
    {{"convert"}, "needs an input and an output"},
    {{"convert", "@/in.png"}, "needs an input and an output"},
    {{"convert", "@/a.png", "@/b.png", "@/c.png"}, "one input and one output"},
    {{"convert", "@/in.png", "@/out.xyz"}, "cannot tell the format to write from"},
    {{"convert", "@/in.png", "@/out"}, "cannot tell the format to write from"},
    {{"--version", "x"}, "--version takes no arguments"},
    {{"convert", "@/in.png", "@/out.png", "--bogus"}, "unknown option '--bogus'"},
    {{"convert", "@/in.png", "@/out.png", "--size"}, "--size needs a value"},
    {{"convert", "@/in.png", "@/out.png", "--size", "x"}, "--size takes W, Wx, xH or WxH"},
    {{"convert", "@/in.png", "@/out.png", "--size", "0x10"}, "--size takes W, Wx, xH or WxH"},
    {{"convert", "@/in.png", "@/out.png", "--size", "10x-1"}, "--size takes W, Wx, xH or WxH"},
    {{"convert", "@/in.png", "@/out.png", "--size=ax10"}, "--size takes W, Wx, xH or WxH"},
    {{"convert", "@/in.png", "@/out.png", "--size", "10x10x"}, "--size takes W, Wx, xH or WxH"},
    {{"convert", "@/in.png", "@/out.png", "--exact"}, "--exact needs --size"},
    {{"convert", "@/in.png", "@/out.png", "--size", "10x", "--exact"},
     "needs --size WxH with both"},
    {{"convert", "@/in.png", "@/out.png", "--size", "x9", "--longer-side"}, "with both sides"},
    {{"convert", "@/in.png", "@/out.png", "--size", "9x9", "--exact", "--longer-side"},
     "cannot be combined"},
    {{"convert", "@/in.png", "@/out.png", "--no-enlarge"}, "--no-enlarge needs --size"},
    {{"convert", "@/in.png", "@/out.png", "--size-points"}, "--size-points needs a value"},
    {{"convert", "@/in.png", "@/out.png", "--size-points", "0x10"}, "--size-points takes WIDTHx"},
    {{"convert", "@/in.png", "@/out.png", "--size-points=64"}, "--size-points takes WIDTHx"},
    {{"convert", "@/in.png", "@/out.png", "--size-points=1e-30x1"}, "--size-points takes WIDTHx"},
    {{"convert", "@/in.png", "@/out.png", "--size-points", "1x1e30"}, "--size-points takes WIDTHx"},
    {{"convert", "@/in.png", "@/out.png", "--flip=yes"}, "--flip takes no value"},
    {{"convert", "@/in.png", "@/out.png", "--fade", "1.5"}, "--fade takes a number from 0 to 1"},
    {{"convert", "@/in.png", "@/out.png", "--fade", "nan"}, "--fade takes a number from 0 to 1"},
    {{"convert", "@/in.png", "@/out.jpg", "--quality", "-0.1"}, "--quality takes a number"},
    {{"convert", "@/in.png", "@/out.png", "--quality", "0.5"}, "--quality applies to JPEG"},
    {{"convert", "@/in.png", "@/out.tif", "--quality", "0.5"}, "--quality applies to JPEG"},
    {{"convert", "@/in.png", "@/out.tif", "--tiff-compression", "zip"}, "--tiff-compression takes"},
    {{"convert", "@/in.png", "@/out.png", "--tiff-compression", "lzw"}, "applies to TIFF output"},
    {{"convert", "@/in.png", "-", "--format", "webp"}, "WebP files can be read but not written"},
    {{"convert", "@/in.png", "-", "--format", "bogus"}, "--format takes png"},
    {{"convert", "@/in.png", "@/out.webp"}, "WebP files can be read but not written"},
    {{"convert", "@/in.png", "@/out.HEIC"}, "HEIF files can be read but not written"},
    {{"convert", "@/in.png", "--out-dir", "@", "--format", "heif"}, "HEIF files can be read"},
    {{"convert", "@/in.png", "@/out.png", "-j", "2"}, "-j applies to batches"},
    {{"convert", "@/in.png", "--out-dir", "@", "-j", "0"}, "-j takes a number"},
    {{"convert", "@/in.png", "--out-dir", "@", "-jx"}, "-j takes a number"},
    {{"convert", "--out-dir", "@"}, "--out-dir needs at least one input"},
    {{"convert", "-", "--out-dir", "@", "--format", "png"}, "standard input (-) cannot"},
    {{"convert", "@/in.dat", "--out-dir", "@"}, "cannot tell the format to write from"},
    {{"convert", "@/x/a.png", "@/y/a.png", "--out-dir", "@"}, "would both be written to"},
    {{"convert", "@/a.png", "@/a.jpg", "--out-dir", "@", "--format", "gif"}, "would both be"},
    {{"convert", "@/in.png", "@/out.png", "--max-input", "0"}, "--max-input takes a size"},
    {{"convert", "@/in.png", "@/out.png", "--max-input=3G"}, "--max-input takes a size"},
    {{"convert", "@/in.png", "@/out.png", "--max-input=12T"}, "--max-input takes a size"},
    {{"info", "--max-input", "-1", "@/in.png"}, "--max-input takes a size"},
    {{"info", "@/in.png", "--max-input"}, "--max-input needs a value"},
    {{"load"}, "load needs one file or URL"},
    {{"load", "@/a.png", "@/b.png"}, "load needs one file or URL"},
    {{"load", "--json"}, "unknown option '--json' for load"},
    {{"load", "@/a.png", "--timeout", "0"}, "--timeout takes seconds above 0"},
    {{"load", "@/a.png", "--timeout=1e9"}, "--timeout takes seconds above 0"},
    {{"load", "@/a.png", "--timeout"}, "--timeout needs a value"},
    {{"load", "@/a.png", "--max-input", "x"}, "--max-input takes a size"},
    {{"load", "-"}, "not standard input"},
};

// Gives a copy of the arguments and leaves the shared table as it is, since each case runs in a
// folder with a different path.
std::vector<std::string> InFolder(const std::vector<std::string> &args,
                                  const qvxtest::ScratchFolder &folder) {
  std::vector<std::string> placed;
  for (const std::string &arg : args) {
    // Only a leading "@" is replaced, and whatever follows is kept: with the folder /tmp/f,
    // "@/in.png" becomes "/tmp/f/in.png" and a bare "@" becomes "/tmp/f", as the "--out-dir" rows
    // need. An "@" further into an argument stays as written.
    placed.push_back(arg.starts_with("@") ? folder.path() + arg.substr(1) : arg);
  }
  return placed;
}

TEST(ToolUsage, MistakesAreOneLineWithStatusTwoBeforeAnyFileIsRead) {
  for (const UsageCase &c : kUsageCases) {
    // Made anew inside the loop, so that a file left by one case cannot fail the emptiness check
    // of the next. It exists before the run, so the "--out-dir" rows are not refused for a missing
    // folder.
    qvxtest::ScratchFolder folder;
    std::vector<std::string> args = InFolder(c.args, folder);
    // Standard input is /dev/null by default, so a row that passes "-" meets end of file at once
    // if the tool does read it, and does not wait.
    QvxRun run = RunQvx(args);
    // Failures print the arguments with "@" still in them, which matches the table row and not a
    // random folder name.
    std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(run.status, 2) << shown << "\n" << run.err;
    // An ASSERT, unlike the checks around it, leaves the whole test: after a case with no line or
    // several, the remaining rows are not run.
    ASSERT_EQ(Lines(run.err).size(), 1u) << shown << "\n" << run.err;
    EXPECT_TRUE(run.err.starts_with("qvx: ")) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << "\n" << run.err;
    // Errors belong on standard error alone, so that a caller who pipes the output never takes a
    // message for data.
    EXPECT_EQ(run.out, "") << shown;
    // Entries lists hidden names too, so this also catches a leftover temporary file, whose name
    // starts with a dot.
    EXPECT_TRUE(folder.Entries().empty()) << shown;
  }
}

TEST(ToolUsage, HelpDescribesInfoAndConvert) {
  QvxRun overview = RunQvx({"--help"});
  EXPECT_EQ(overview.status, 0);
  // The newline and two spaces tie the match to an entry of the command list, so the word "info"
  // in running text does not satisfy it.
  EXPECT_NE(overview.out.find("\n  info "), std::string::npos) << overview.out;
  EXPECT_NE(overview.out.find("\n  convert "), std::string::npos) << overview.out;
  for (const char *command : {"info", "convert"}) {
    QvxRun help = RunQvx({"help", command});
    EXPECT_EQ(help.status, 0) << command;
    // The space after the command ends the word, so the usage line must name exactly this command.
    EXPECT_TRUE(help.out.starts_with(std::string("usage: qvx ") + command + " ")) << help.out;
    // Both spellings must print the same text, byte for byte.
    EXPECT_EQ(RunQvx({command, "--help"}).out, help.out) << command;
  }
  QvxRun convert = RunQvx({"help", "convert"});
  // Each option need only appear somewhere in the text, in any order. "-j N" is searched with its
  // placeholder because a bare "-j" is short enough to turn up inside other words.
  for (const char *option :
       {"--size", "--exact", "--longer-side", "--no-enlarge", "--fade", "--flip", "--size-points",
        "--quality", "--tiff-compression", "--format", "--out-dir", "-j N"}) {
    EXPECT_NE(convert.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tooltest
