#include "atomic_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paths.hpp"
#include "signal_cleanup.hpp"

namespace qvx {
namespace {

// The temporary file's name: "." + the start of the output's name + ".qvx-XXXXXX", never longer
// than a name may be, so that any legal output name can be written.
constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::string_view kTemporarySuffix = ".qvx-XXXXXX";
constexpr int kMostLinks = 40;  // as the kernel follows them

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode() {
  // The mask can only be read by setting it, so the old one is put back at once; a mask of 022
  // gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// What a file replaced keeps: its mode, and its owner and group as far as this user may set them.
void keep_owner_and_mode(int fd, const struct stat *replaced) {
  if (replaced == nullptr) {
    fchmod(fd, new_file_mode());
    return;
  }
  if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
    (void)fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
  }
  fchmod(fd, replaced->st_mode & 07777);
}

// The file a path names once every symbolic link on its last component is followed (a link
// whose target does not exist yet names that target); the path itself when it is no link.
std::string link_target(std::string path, int &error) {
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
      error = errno;
      return "";
    }
    target.resize(static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : folder_of(path) + "/" + target;
  }
  error = ELOOP;
  return "";
}

std::string temporary_name(const std::string &path) {
  std::string_view name = name_of(path);
  std::size_t room = kLongestName - 1 - kTemporarySuffix.size();
  return folder_of(path) + "/." + std::string(name.substr(0, room)) + std::string(kTemporarySuffix);
}

// A device or FIFO is written straight: it cannot be replaced, and nothing of it would be kept.
std::string write_straight(const std::string &path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  bool ok = write_all(fd, bytes);
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok ? "" : std::strerror(error);
}

// A regular file (or none yet) is replaced whole: the bytes go to a temporary file beside it,
// renamed over it once complete.
std::string write_replacing(const std::string &path, std::string_view bytes,
                            const struct stat *replaced) {
  std::string temp = temporary_name(path);
  int fd;
  {
    SignalHold hold;
    fd = mkstemp(temp.data());
    if (fd >= 0) set_temporary_file(temp);
  }
  if (fd < 0) return std::strerror(errno);
  bool ok = write_all(fd, bytes);
  int error = errno;
  keep_owner_and_mode(fd, replaced);
  if (ok && fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  SignalHold hold;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) {
    set_temporary_file("");
    return "";
  }
  if (ok) error = errno;
  unlink(temp.c_str());
  set_temporary_file("");
  return std::strerror(error);
}

// Where OUT's bytes go: the file itself when it exists (the end of any chain of links, or the
// device or FIFO as it is opened), else the name a dangling link or the path gives it.
struct OutputTarget {
  std::string path;
  bool exists = false;
  struct stat info {};
  std::string problem;  // the system's reason when there is no target
};

OutputTarget output_target(const std::string &path) {
  OutputTarget t;
  if (stat(path.c_str(), &t.info) == 0) {
    t.exists = true;
    if (S_ISDIR(t.info.st_mode)) {
      t.problem = std::strerror(EISDIR);
    } else if (!S_ISREG(t.info.st_mode)) {
      t.path = path;
    } else if (char *real = realpath(path.c_str(), nullptr); real != nullptr) {
      t.path = real;
      std::free(real);
    } else {
      t.problem = std::strerror(errno);
    }
    return t;
  }
  // Nothing there (or a folder on the way that is none: the folder check names it).
  int error = 0;
  t.path = link_target(path, error);
  if (t.path.empty()) t.problem = std::strerror(error);
  return t;
}

}  // namespace

std::string write_output(const std::string &path, std::string_view bytes) {
  if (path == "-") {
    return write_all(STDOUT_FILENO, bytes) ? "" : std::strerror(errno);
  }
  OutputTarget target = output_target(path);
  if (!target.problem.empty()) return target.problem;
  if (target.exists && !S_ISREG(target.info.st_mode)) return write_straight(target.path, bytes);
  return write_replacing(target.path, bytes, target.exists ? &target.info : nullptr);
}

std::string check_output_folder(const std::string &path) {
  if (path == "-") return "";
  OutputTarget target = output_target(path);
  if (!target.problem.empty()) return path + ": " + target.problem;
  if (target.exists && !S_ISREG(target.info.st_mode)) return "";  // written straight
  return check_folder(folder_of(target.path));
}

std::string check_folder(const std::string &folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
  return "";
}

}  // namespace qvx
