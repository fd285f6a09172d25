#include "input_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvx {
namespace {

// Reads to the end; false with errno set when a read fails.
bool read_all(int fd, std::string &bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Outcome<std::string> read_input(const std::string &path) {
  bool from_stdin = path == "-";
  int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Outcome<std::string>::fail(std::strerror(errno));
  std::string bytes;
  struct stat info {};
  // A regular file's size up front: one buffer, not a doubling string's copies of a large file.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  bool ok = read_all(fd, bytes);
  int error = errno;
  if (!from_stdin) close(fd);
  if (!ok) return Outcome<std::string>::fail(std::strerror(error));
  return Outcome<std::string>::ok(std::move(bytes));
}

std::string input_name(const std::string &path) { return path == "-" ? "standard input" : path; }

std::string output_name(const std::string &path) { return path == "-" ? "standard output" : path; }

}  // namespace qvx
