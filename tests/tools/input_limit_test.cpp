// How much qvx reads of an input: a regular file over --max-input is refused before it is
// read, an endless input at the cap, and a FIFO is read to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

struct LimitCase {
  std::vector<std::string> args;  // "@" is the scratch folder, "%" the plain image
  int status;
  const char *says;  // the end of standard error; "" for none
};

const LimitCase kLimitCases[] = {
    {{"info", "/dev/zero"}, 1, "qvx: /dev/zero: larger than 256 MB (--max-input)\n"},
    {{"info", "--max-input", "1M", "/dev/zero"}, 1, "larger than 1 MB (--max-input)\n"},
    {{"convert", "/dev/zero", "@/out.png", "--max-input=64k"},
     1,
     "larger than 64 KB (--max-input)\n"},
    {{"info", "--max-input", "144", "%"}, 1, "larger than 144 bytes (--max-input)\n"},
    {{"info", "--max-input", "145", "%"}, 0, ""},  // the plain image is 145 bytes
    {{"convert", "%", "@/out.png", "--max-input", "145"}, 0, ""},
};

TEST(ToolInputLimit, InputsOverTheLimitAreRefused) {
  ASSERT_EQ(qvxtest::ReadFile(qvxtest::CorpusPath(kPlainImage)).size(), 145u);
  for (const LimitCase &c : kLimitCases) {
    qvxtest::ScratchFolder folder;
    std::vector<std::string> args;
    for (const std::string &arg : c.args) {
      if (arg == "%") {
        args.push_back(qvxtest::CorpusPath(kPlainImage));
      } else {
        args.push_back(arg.starts_with("@") ? folder.path() + arg.substr(1) : arg);
      }
    }
    std::string shown = testing::PrintToString(c.args);
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
    EXPECT_TRUE(run.err.ends_with(c.says)) << shown << "\n" << run.err;
    EXPECT_EQ(Lines(run.err).size(), *c.says ? 1u : 0u) << shown;
    if (c.status != 0) {
      EXPECT_TRUE(folder.Entries().empty()) << shown;
    }
  }
}

// A FIFO has no size to read up front: it is read to its end, by info and convert alike.
TEST(ToolInputLimit, AFifoIsReadToItsEnd) {
  qvxtest::ScratchFolder folder;
  std::string fifo = folder / "in.fifo";
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"info", fifo}, {"convert", fifo, folder / "out.png"}}) {
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer(
        [&] { qvxtest::WriteFile(fifo, qvxtest::ReadFile(qvxtest::CorpusPath(kPlainImage))); });
    QvxRun run = RunQvx(args);
    writer.join();
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    unlink(fifo.c_str());
  }
  EXPECT_EQ(qvxtest::ReadFile(folder / "out.png").substr(0, 4), "\x89PNG");
}

// A regular file is mapped, not read: memory follows what the decoder reads of it. A JPEG ends
// at its end-of-image marker, so a large tail after it (a phone's "motion photo" carries its
// video there) is never touched. The tail here is a hole, so the file takes no disk.
TEST(ToolInputLimit, MemoryFollowsWhatTheDecoderReadsNotTheFileSize) {
  qvxtest::ScratchFolder folder;
  const std::string file = folder / "tailed.jpg";
  qvxtest::WriteFile(file, qvxtest::ReadFile(qvxtest::CorpusPath("jpeg/hopper.jpg")));
  const off_t size = off_t(192) << 20;
  ASSERT_EQ(truncate(file.c_str(), size), 0);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"info", file},
        {"load", file},
        {"convert", file, folder / "out.png", "--size", "64"}}) {
    QvxRun run = RunQvx(args);
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    EXPECT_LT(run.peak_kib, size / 1024 / 3) << args[0] << " held most of the file";
  }
}

// Where a file cannot be mapped it is read as before, with the same result.
TEST(ToolInputLimit, AFileThatCannotBeMappedIsRead) {
  qvxtest::ScratchFolder folder;
  const std::string file = qvxtest::CorpusPath("jpeg/hopper.jpg");
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"info", file},
        {"load", file},
        {"convert", file, folder / "out.png", "--size", "64"}}) {
    QvxRun mapped = RunQvx(args);
    setenv("QVX_FAULT", "imaging.file.map:1:sticky", 1);
    QvxRun read = RunQvx(args);
    unsetenv("QVX_FAULT");
    EXPECT_EQ(read.status, 0) << args[0] << ": " << read.err;
    EXPECT_EQ(read.out, mapped.out) << args[0];
    EXPECT_EQ(read.err, mapped.err) << args[0];
  }
}

}  // namespace
}  // namespace tooltest
