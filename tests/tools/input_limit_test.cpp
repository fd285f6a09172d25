// How much qvx reads of an input: a regular file over --max-input is refused before it is
// read, an endless input at the cap, and a FIFO is read to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace tooltest
