// The host program qvx, run as a person runs it, over stand-in bundles named like the real
// ones: exit statuses, one-line errors, and the class and category listing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A status of -1 means that the pipe could not be opened or that the command did not end by
// exiting, so it never equals a real exit code.
struct QvxRun {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shell splits args into words, so "help a b" arrives as three arguments. The paths stand in
// single quotes and must not contain one.
QvxRun run_qvx(const std::string &args, const std::string &bundle_dir = QVX_TEST_BUNDLES) {
  // One file per run: CTest runs the tests of this program in parallel processes.
  static int runs = 0;
  // The process id keeps parallel processes apart, the counter the runs within one process.
  std::string err_path = testing::TempDir() + "qvx_stderr." + std::to_string(getpid()) + "." +
                         std::to_string(++runs) + ".txt";
  // popen carries standard output alone, so standard error goes to a file and the tests can check
  // each by itself.
  std::string command =
      "QVX_BUNDLE_DIR='" + bundle_dir + "' '" QVX_PROGRAM "' " + args + " 2>'" + err_path + "'";
  QvxRun run{-1, {}, {}};
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads to the end before pclose, since closing the pipe early could end the program at its next
  // write.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  // The wait status packs the exit code together with how the process ended, so WEXITSTATUS counts
  // only once WIFEXITED holds.
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Read only after pclose has waited for the command, when its errors are all written.
  run.err = slurp(err_path);
  std::remove(err_path.c_str());
  return run;
}

// Counts newlines, so a last line without one is not counted: one unfinished line gives 0.
int lines(const std::string &text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(QvxTool, UsageErrorsAreOneLineWithStatusTwo) {
  for (const char *args :
       {"", "nosuchcommand", "classes extra", "help nosuchcommand", "help a b"}) {
    QvxRun run = run_qvx(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(lines(run.err), 1) << args << ": " << run.err;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(run.err.rfind("qvx: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << args;
  }
}

TEST(QvxTool, HelpListsTheCommands) {
  QvxRun overview = run_qvx("--help");
  EXPECT_EQ(overview.status, 0);
  EXPECT_NE(overview.out.find("  classes "), std::string::npos) << overview.out;
  EXPECT_NE(overview.out.find("QVX_BUNDLE_DIR"), std::string::npos);
  QvxRun classes = run_qvx("help classes");
  EXPECT_EQ(classes.status, 0);
  EXPECT_EQ(classes.out.rfind("usage: qvx classes\n", 0), 0u) << classes.out;
  EXPECT_EQ(run_qvx("classes --help").out, classes.out);
}

TEST(QvxTool, MissingBundleIsAOneLineFailureNamingTheFile) {
  // Must be a directory without a QVXFamily.so, or the run would not fail.
  std::string empty = testing::TempDir();
  QvxRun run = run_qvx("classes", empty);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qvx: no bundle at " + empty + "/QVXFamily.so\n");
  EXPECT_EQ(run.out, "");
}

// Lines of the listing, in the order they must come.
const char *const kListing[] = {
    "class FakeImageQVX (" QVX_TEST_BUNDLES "/QVXFamily.so)\n",
    "     1  format               9\n",
    "     2  name                 \"FakeImageQVX\"\n",
    "     3  superclass           nil\n",
    "     4  data size            32\n",
    "     5  data offset          24\n",
    "    21  flags                0x4\n",
    "    25  shared method count  3\n",
    "  methods (17)\n",
    "     1  flags 0x4   method         _FakeClass\n",
    "     2  flags 0x4   assignable     cacheMode as integer\n",
    "     5  flags 0x0   method         Constructor(image as Picture, mask as picture=nil)\n",
    "  shared methods (3)\n",
    "     1  flags 0x0   method         LastCall as String\n",
    "  properties (6)\n",
    "     1  flags 0x6  Handle as Integer  read: field at offset 0, write: field at offset 0\n",
    "  constants (4)\n",
    "     1  FakeMatchesDevice = 0  (Integer 0)\n",
    "     2  FakeGreeting as String = \"hi \"\"there\"\"\"  (String \"hi \"\"there\"\"\")\n",
    "     4  FakeMask = &hFFFFFFFF  (Integer &hFFFFFFFF)\n",
    "class FakeExceptionQVX (",
    "class FakePluginQVX (" QVX_TEST_BUNDLES "/NSImageQVX.so)\n",
    "category FakeAdditionsQVX on NSObject (installed, 2 methods)\n",
    "     1  -fakeNameQVX  @8@0:4\n",
    "     2  -fakeScaleQVX:  @12@0:4f8\n",
};

// Lines between the expected ones are allowed, but each search starts at the previous match, so
// the order is checked.
TEST(QvxTool, ClassesListsRecordsRowsPropertiesConstantsAndCategories) {
  QvxRun run = run_qvx("classes");
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t at = 0;
  for (const char *line : kListing) {
    std::size_t found = run.out.find(line, at);
    // Stops here, as a search from npos would report every later line as missing too.
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << run.out;
    at = found;
  }
  EXPECT_NE(run.out.find("     6  constructor          0x"), std::string::npos);
  // A refused class is reported on standard error only: the status stays 0 and the other classes
  // are still listed.
  EXPECT_NE(run.err.find("class \"BrokenFakeQVX\" refused"), std::string::npos) << run.err;
}

}  // namespace
