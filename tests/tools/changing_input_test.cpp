// Inputs that change while qvx reads them: a regular input is mapped, not copied, so a file cut
// shorter meanwhile must give a one-line reason, never a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "corpus_files.hpp"
#include "qvx_process.hpp"
#include "scratch_folder.hpp"

namespace tooltest {
namespace {

// One run's outcome is sound when it does its work whole (standard output holding `says`), or
// fails with one line saying why; a signal's death is never sound.
void ExpectSound(const QvxRun &run, const std::string &file, const std::string &says) {
  ASSERT_NE(run.status, -1) << "killed by a signal\n" << run.err;
  if (run.status == 0) {
    EXPECT_NE(run.out.find(says), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.err.starts_with("qvx: " + file + ": ")) << run.err;
  }
}

// info and convert map the file as the host string handed to "initWithData"; load hands its
// file URL to "initWithContentsOfURL", and AppKit maps it.
TEST(ToolChangingInput, AFileCutShorterWhileReadGivesAReasonNotACrash) {
  qvxtest::ScratchFolder folder;
  const std::string file = folder / "changing.jpg";
  const std::string image = qvxtest::ReadFile(qvxtest::CorpusPath("jpeg/ycck.jpg"));
  qvxtest::WriteFile(file, image);
  std::atomic<bool> done{false};
  std::atomic<int> cuts{0};
  // Cuts the file at its middle or to nothing and puts it back, over and over, in place.
  std::thread cutter([&] {
    int fd = open(file.c_str(), O_WRONLY);
    for (int i = 0; fd >= 0 && !done.load(); ++i) {
      if (ftruncate(fd, i % 2 == 0 ? off_t(image.size() / 2) : 0) != 0) break;
      cuts.fetch_add(1);
      usleep(300);
      if (pwrite(fd, image.data(), image.size(), 0) != ssize_t(image.size())) break;
      usleep(300);
    }
    if (fd >= 0) close(fd);
  });
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case &c :
       {Case{{"info", file}, "changing.jpg: JPEG, 500x333 pixels"},
        Case{{"convert", file, folder / "out.png"}, ""}, Case{{"load", file}, "500x333 pixels"}}) {
    SCOPED_TRACE(c.args.front());
    int failed = 0;
    for (int run = 0; run < 30; ++run) {
      QvxRun result = RunQvx(c.args);
      ExpectSound(result, file, c.says);
      failed += result.status != 0;
    }
    EXPECT_GT(failed, 0) << "the file changed under every run, yet none noticed";
  }
  done = true;
  cutter.join();
  EXPECT_GT(cuts.load(), 90);
}

}  // namespace
}  // namespace tooltest
