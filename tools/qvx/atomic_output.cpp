/*
 * Writes bytes either straight to standard output or through a temporary file that replaces the
 * target by rename. Fill, close and rename must succeed in that order; the errno of the first that
 * fails becomes the text handed back.
 */
#include "atomic_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "paths.hpp"

namespace qvx {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// mkstemp makes files only the owner may read; the output gets the mode a new file would.
mode_t new_file_mode() {
  // The mask can only be read by setting it, so the old one is put back at once; a mask of 022
  // gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Fills the temporary file; errno is set when false.
bool fill(int fd, std::string_view bytes) {
  return write_all(fd, bytes) && fchmod(fd, new_file_mode()) == 0 && fsync(fd) == 0;
}

}  // namespace

std::string write_output(const std::string &path, std::string_view bytes) {
  if (path == "-") {
    return write_all(STDOUT_FILENO, bytes) ? "" : std::strerror(errno);
  }
  // Sharing the target's folder keeps both names on one file system, which rename needs. mkstemp
  // fills in the six X in place.
  std::string temp = folder_of(path) + "/." + std::string(name_of(path)) + ".qvx-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  bool ok = fill(fd, bytes);
  // Saved now because close and unlink may overwrite errno.
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return "";
  if (ok) error = errno;
  unlink(temp.c_str());
  return std::strerror(error);
}

std::string check_output_folder(const std::string &path) {
  return path == "-" ? "" : check_folder(folder_of(path));
}

std::string check_folder(const std::string &folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
  return "";
}

}  // namespace qvx
