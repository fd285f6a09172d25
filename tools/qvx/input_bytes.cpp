#include "input_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qvx {
namespace {

// One read, retried when a signal interrupts it.
ssize_t read_some(int fd, char *into, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Reads to the end, at most `limit` bytes into `bytes`; `over` tells whether more would have
// come. False with errno set when a read fails.
bool read_all(int fd, std::string &bytes, uint64_t limit, bool &over) {
  char buffer[65536];
  over = false;
  while (bytes.size() < limit) {
    std::size_t room =
        static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, limit - bytes.size()));
    ssize_t n = read_some(fd, buffer, room);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // At the limit: one byte more says whether the input goes on, without growing the buffer.
  ssize_t n = read_some(fd, buffer, 1);
  if (n < 0) return false;
  over = n > 0;
  return true;
}

// A FIFO, a device or a pipe read to its end or to the limit, then made a host string.
bool read_stream(int fd, host::String &bytes, uint64_t limit, bool &over) {
  std::string read;
  if (!read_all(fd, read, limit, over)) return false;
  bytes = host::String::bytes(read.data(), read.size());
  return true;
}

// Up to `size` bytes read into `into`: how many came, or -1 with errno set.
std::ptrdiff_t read_into(int fd, char *into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = read_some(fd, into + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

// A regular file of `size` bytes read straight into the host string the image is made from (no
// buffer of the program's own to copy from), then to its end in case it grew meanwhile.
bool read_regular(int fd, host::String &bytes, off_t size, uint64_t limit, bool &over) {
  int error = 0;
  bytes = host::String::filled(static_cast<std::size_t>(size), [&](char *into, std::size_t room) {
    std::ptrdiff_t n = read_into(fd, into, room);
    error = errno;
    return n;
  });
  if (!bytes) {
    errno = error;  // as the read left it, whatever giving the string back did
    return false;
  }
  char more = 0;
  ssize_t n = read_some(fd, &more, 1);
  if (n <= 0) {
    over = false;
    return n == 0;
  }
  // It grew: the rest is read after what came, within the limit.
  std::string grown(bytes.bytes());
  grown += more;
  if (!read_all(fd, grown, limit, over)) return false;
  bytes = host::String::bytes(grown.data(), grown.size());
  return true;
}

// A regular file of `size` bytes mapped as the host string the image is made from, so that
// memory follows what the codec reads of it rather than the file's size; read into one where it
// cannot be mapped or where it grew since its size was taken (then it is read to its end).
bool take_regular(int fd, host::String &bytes, off_t size, uint64_t limit, bool &over) {
  bytes = host::String::mapped_file(fd, static_cast<std::size_t>(size));
  if (bytes) {
    char more = 0;
    ssize_t n;
    do {
      n = pread(fd, &more, 1, size);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      over = false;
      return n == 0;
    }
    bytes = host::String();
  }
  return read_regular(fd, bytes, size, limit, over);
}

std::string too_large(uint64_t limit) {
  return "larger than " + limit_text(limit) + " (--max-input)";
}

}  // namespace

Outcome<host::String> read_input(const std::string &path, uint64_t limit) {
  using Result = Outcome<host::String>;
  bool from_stdin = path == "-";
  int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result::fail(std::strerror(errno));
  host::String bytes;
  struct stat info {};
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && static_cast<uint64_t>(info.st_size) > limit) {
    if (!from_stdin) close(fd);
    return Result::fail(too_large(limit));
  }
  bool over = false;
  bool ok = regular && info.st_size > 0 ? take_regular(fd, bytes, info.st_size, limit, over)
                                        : read_stream(fd, bytes, limit, over);
  int error = errno;
  if (!from_stdin) close(fd);
  if (!ok) return Result::fail(std::strerror(error));
  if (over) return Result::fail(too_large(limit));
  return Result::ok(std::move(bytes));
}

std::string input_name(const std::string &path) { return path == "-" ? "standard input" : path; }

std::string output_name(const std::string &path) { return path == "-" ? "standard output" : path; }

}  // namespace qvx
