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

// One run's outcome is sound when it describes the image whole, or fails with one line saying
// why; a signal's death is never sound.
void ExpectSound(const QvxRun &run, const std::string &file) {
  ASSERT_NE(run.status, -1) << "killed by a signal\n" << run.err;
  if (run.status == 0) {
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find("JPEG"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.err.starts_with("qvx: " + file + ": ")) << run.err;
  }
}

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
  int failed = 0;
  for (int run = 0; run < 40; ++run) {
    QvxRun result = RunQvx({"info", file});
    ExpectSound(result, file);
    failed += result.status != 0;
  }
  done = true;
  cutter.join();
  EXPECT_GT(cuts.load(), 40);
  EXPECT_GT(failed, 0) << "the file changed under every run, yet none noticed";
}

}  // namespace
}  // namespace tooltest
