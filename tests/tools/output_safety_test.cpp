// What qvx convert writes over: links written through to their targets, devices and FIFOs
// written straight, a replaced file's mode kept, inputs never replaced unless --overwrite says
// so, temporary names that fit beside any legal name, no temporary file left by a signal, and
// write errors reported wherever the output goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

std::string Plain() { return qvxtest::CorpusPath(kPlainImage); }

bool IsPng(const std::string &path) { return qvxtest::ReadFile(path).starts_with("\x89PNG"); }

TEST(ToolOutput, LinksAreWrittenThroughToTheirTargets) {
  qvxtest::ScratchFolder folder;
  qvxtest::WriteFile(folder / "real.png", "old");
  ASSERT_EQ(symlink("real.png", (folder / "link.png").c_str()), 0);
  ASSERT_EQ(symlink("link.png", (folder / "chain.png").c_str()), 0);
  ASSERT_EQ(symlink("new.png", (folder / "dangling.png").c_str()), 0);
  for (const char *out : {"link.png", "chain.png", "dangling.png"}) {
    QvxRun run = RunQvx({"convert", Plain(), folder / out});
    EXPECT_EQ(run.status, 0) << out << ": " << run.err;
    struct stat info {};
    ASSERT_EQ(lstat((folder / out).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << out << " is no longer a link";
  }
  EXPECT_TRUE(IsPng(folder / "real.png"));
  EXPECT_TRUE(IsPng(folder / "new.png"));
  for (const std::string &name : folder.Entries()) {
    EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
  }
}

TEST(ToolOutput, AReplacedFileKeepsItsMode) {
  qvxtest::ScratchFolder folder;
  qvxtest::WriteFile(folder / "out.png", "old");
  ASSERT_EQ(chmod((folder / "out.png").c_str(), 0604), 0);
  QvxRun run = RunQvx({"convert", Plain(), folder / "out.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat((folder / "out.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_TRUE(IsPng(folder / "out.png"));
}

// A FIFO stays a FIFO and its reader gets the image; /dev/null stays a device.
TEST(ToolOutput, FifosAndDevicesAreWrittenStraight) {
  qvxtest::ScratchFolder folder;
  std::string fifo = folder / "out.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read_back;
  std::thread reader([&] { read_back = qvxtest::ReadFile(fifo); });
  QvxRun run = RunQvx({"convert", Plain(), fifo});
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(read_back.starts_with("\x89PNG"));
  struct stat info {};
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.png"});
  QvxRun to_null = RunQvx({"convert", Plain(), "/dev/null", "--format", "png"});
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Standard output, a device and a file given to the help: a full disk is a failure.
TEST(ToolOutput, WriteErrorsAreFailures) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::vector<std::string> kRuns[] = {
      {"--help"},
      {"help", "convert"},
      {"info", Plain()},
      {"convert", Plain(), "-", "--format", "png"},
      {"convert", Plain(), "/dev/full", "--format", "png"},
  };
  for (const std::vector<std::string> &args : kRuns) {
    std::string shown = testing::PrintToString(args);
    // Standard output on /dev/full: RunQvx captures it in a file, so the shell's way here.
    std::vector<std::string> shell{"sh", "-c", "exec \"$0\" \"$@\" >/dev/full 2>/dev/null",
                                   QVX_PROGRAM};
    shell.insert(shell.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : shell) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("QVX_BUNDLE_DIR", QVX_BUNDLES, 1);
      execvp("sh", argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int raw = WaitQvx(pid);
    ASSERT_TRUE(WIFEXITED(raw)) << shown;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << shown;
  }
}

TEST(ToolOutput, InputsAreNotReplacedUnlessOverwriteIsGiven) {
  qvxtest::ScratchFolder folder;
  std::string in = folder / "a.png", original = qvxtest::ReadFile(Plain());
  qvxtest::WriteFile(in, original);
  ASSERT_EQ(symlink("a.png", (folder / "alias.png").c_str()), 0);
  const std::vector<std::string> kRefused[] = {
      {"convert", in, in},
      {"convert", in, folder / "alias.png"},
      {"convert", in, "--out-dir", folder.path()},
      {"convert", folder / "alias.png", "--out-dir", folder.path(), "--format", "png"},
  };
  for (const std::vector<std::string> &args : kRefused) {
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, 1) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("would replace the input"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--overwrite"), std::string::npos) << run.err;
    EXPECT_EQ(qvxtest::ReadFile(in), original);
  }
  QvxRun allowed = RunQvx({"convert", in, in, "--size", "16x16", "--overwrite"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(qvxtest::ReadFile(in), original);
}

// The temporary file beside a name of 255 bytes still fits: names of 244 to 255 bytes failed.
TEST(ToolOutput, LongestLegalNamesCanBeWritten) {
  qvxtest::ScratchFolder folder;
  for (std::size_t length : {240, 244, 250, 255}) {
    std::string name = std::string(length - 4, 'n') + ".png";
    QvxRun run = RunQvx({"convert", Plain(), folder / name});
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    EXPECT_TRUE(IsPng(folder / name)) << length;
  }
}

// Waits until a temporary output appears in `folder` or `pid` ends; true when one appeared.
bool TemporaryAppears(const qvxtest::ScratchFolder &folder, pid_t pid) {
  for (int i = 0; i < 100000; ++i) {
    for (const std::string &name : folder.Entries()) {
      if (name.find(".qvx-") != std::string::npos) return true;
    }
    siginfo_t ended{};
    if (waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// A large BMP takes long enough to write that the signal comes while the temporary file is
// there; the run ends by that signal and leaves no file behind.
TEST(ToolOutput, SignalsWhileWritingRemoveTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    qvxtest::ScratchFolder folder;
    pid_t pid = StartQvx({"convert", qvxtest::CorpusPath("jpeg/hopper.jpg"), folder / "big.bmp",
                          "--size", "4000x4000", "--exact"});
    ASSERT_GT(pid, 0);
    bool caught = TemporaryAppears(folder, pid);
    if (caught) kill(pid, sig);
    int raw = WaitQvx(pid);
    if (!caught) {
      ADD_FAILURE() << "the write ended before a signal could be sent";
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(raw)) << "status " << raw;
    EXPECT_EQ(WTERMSIG(raw), sig);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
  }
}

// The batch's parent passes SIGTERM on and ends only once its workers have: after it ends,
// nothing more is written and no temporary file is left.
TEST(ToolOutput, ABatchParentPassesSigtermOnAndWaits) {
  qvxtest::ScratchFolder out;
  std::vector<std::string> args{"convert"};
  for (const char *name :
       {"jpeg/hopper.jpg", "jpeg/testorig.jpg", "png/basn2c08.png", "gif/porsche.gif"}) {
    args.push_back(qvxtest::CorpusPath(name));
  }
  args.insert(args.end(), {"--out-dir", out.path(), "--format", "bmp", "--size", "4000x4000",
                           "--exact", "-j", "2"});
  pid_t pid = StartQvx(args);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(TemporaryAppears(out, pid));
  kill(pid, SIGTERM);
  int raw = WaitQvx(pid);
  ASSERT_TRUE(WIFSIGNALED(raw)) << "status " << raw;
  EXPECT_EQ(WTERMSIG(raw), SIGTERM);
  std::vector<std::string> at_end = out.Entries();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(out.Entries(), at_end) << "workers wrote on after their parent ended";
  for (const std::string &name : at_end) {
    EXPECT_EQ(name.find(".qvx-"), std::string::npos) << "left behind: " << name;
  }
}

}  // namespace
}  // namespace tooltest
