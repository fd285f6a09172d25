#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "CoreServices/Processes.h"

namespace {

// The child buffers output fully, so only a flush before the process ends writes it.
void BufferOutputThenExit(const std::string &path) {
  std::FILE *out = std::fopen(path.c_str(), "w");
  // Status 3 keeps a failed open from passing as the expected exit with 0.
  if (out == nullptr) _exit(3);
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
  std::fputs("buffered text", out);
  ExitToShell();
}

// The process ends as a failure: whatever ran it must not read an ended application as success.
TEST(ExitToShellTest, EndsWithAFailureStatusAfterFlushingStdio) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = testing::TempDir() + "exit_to_shell_output.txt";
  EXPECT_EXIT(BufferOutputThenExit(path), testing::ExitedWithCode(1), "");
  std::ifstream written(path);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), "buffered text");
  std::remove(path.c_str());
}

}  // namespace
