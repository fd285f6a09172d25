// Running the built qvx as a person would: arguments without a shell, standard input from a
// file, standard output and error captured whole, the bundles from this build (or another
// folder). One capture file per run, since CTest runs tests of this program in parallel.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tooltest {

// The image most tests convert: an opaque 32 x 32 RGB PNG without a resolution chunk, so
// 32 x 32 points.
constexpr const char *kPlainImage = "png/basn2c08.png";

struct QvxRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
  long peak_kib = 0;  // the most memory it held at once (resident, KiB)
};

struct QvxInput {
  std::string stdin_path = "/dev/null";
  std::string bundle_dir = QVX_BUNDLES;
  bool stderr_on_terminal = false;  // standard error on a pseudo-terminal
};

QvxRun RunQvx(const std::vector<std::string> &args, const QvxInput &input = {});

// A run left going, its output and errors dropped, for a test that signals it; -1 when it
// could not start. WaitQvx answers waitpid's raw status.
pid_t StartQvx(const std::vector<std::string> &args);
int WaitQvx(pid_t pid);

// The lines of a text; a last line without a newline counts too.
std::vector<std::string> Lines(const std::string &text);

}  // namespace tooltest
