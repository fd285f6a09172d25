/*
 * Runs the qvx program as a child process and hands tests what came of it. RunQvx blocks until the
 * child ends and gathers its exit status, output, errors and peak memory. StartQvx returns while
 * the child still runs, with its standard streams on /dev/null, so that a test can signal it; the
 * pid must then go to WaitQvx to be reaped. Both copy the caller's environment at the time of the
 * call, so a variable set just before reaches the child.
 */
#include "qvx_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "scratch_folder.hpp"

extern char **environ;

namespace tooltest {
namespace {

// Drops an inherited QVX_BUNDLE_DIR before adding the wanted one, so the child never sees two. The
// 15 characters compared include the "=", so a longer name with the same beginning is kept.
std::vector<std::string> Environment(const std::string &bundle_dir) {
  std::vector<std::string> env;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "QVX_BUNDLE_DIR=", 15) != 0) env.emplace_back(*entry);
  }
  env.push_back("QVX_BUNDLE_DIR=" + bundle_dir);
  return env;
}

// The pointers borrow the strings' own storage: `strings` must outlive them and stay unchanged.
// The closing null is the end mark posix_spawn needs.
std::vector<char *> Pointers(std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (std::string &s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A pseudo-terminal whose slave passes bytes through unchanged (no "\n" to "\r\n").
bool OpenRawTerminal(int &master, int &slave) {
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  return true;
}

// Everything written to the terminal until the last writer closes it.
std::string DrainTerminal(int master) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;  // EIO once no process holds the slave
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

QvxRun RunQvx(const std::vector<std::string> &args, const QvxInput &input) {
  // The process id and this counter keep the capture files of separate runs apart, as in
  // "qvx_run.1234.1.out" and "qvx_run.1234.2.out".
  static int runs = 0;
  std::string base =
      testing::TempDir() + "qvx_run." + std::to_string(getpid()) + "." + std::to_string(++runs);
  std::string out_path = base + ".out", err_path = base + ".err";
  int master = -1, slave = -1;
  if (input.stderr_on_terminal && !OpenRawTerminal(master, slave)) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (input.stderr_on_terminal) {
    // These actions run in the child in the order added: the slave must become descriptor 2 before
    // the spare copy is closed.
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addclose(&actions, master);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  std::vector<std::string> argv{QVX_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = Environment(input.bundle_dir);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, QVX_PROGRAM, &actions, nullptr, Pointers(argv).data(),
                            Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  QvxRun run;
  if (input.stderr_on_terminal) {
    // The parent's own slave has to go first, or the drain would wait for ever for the last writer
    // to close. Draining comes before wait4 because a child facing a full terminal buffer would
    // block and never end.
    close(slave);
    if (spawned == 0) run.err = DrainTerminal(master);
    close(master);
  }
  int raw = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, where getrusage would mix in earlier ones. A child
  // ended by a signal leaves `status` at its initial value.
  if (spawned == 0 && wait4(pid, &raw, 0, &usage) == pid) {
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.peak_kib = usage.ru_maxrss;
  }
  run.out = qvxtest::ReadFile(out_path);
  if (!input.stderr_on_terminal) run.err = qvxtest::ReadFile(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return run;
}

pid_t StartQvx(const std::vector<std::string> &args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::vector<std::string> argv{QVX_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = Environment(QVX_BUNDLES);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, QVX_PROGRAM, &actions, nullptr, Pointers(argv).data(),
                            Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Gives the raw wait status, not the exit code, so callers can tell an exit from a signal with
// WIFEXITED and WIFSIGNALED. A wait interrupted by a signal is taken up again.
int WaitQvx(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return raw;
}

// A final newline adds no empty line: "a\n" gives one line, "a\n\n" two and empty text none.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tooltest
