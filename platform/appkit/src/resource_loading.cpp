// Reading files and fetching http(s) bodies into memory, each bounded by the load limits.
#include "resource_loading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "AppKit/LoadFailure.hpp"
#include "AppKit/ResourceLoading.hpp"
#include "curl_library.hpp"
#include "fault/fault.h"

namespace appkit {
namespace {

std::mutex limits_mutex;
// Callers hold limits_mutex for as long as they use the reference.
LoadLimits &Limits() {
  static LoadLimits limits;
  return limits;
}

// Closes the descriptor on every return path of ReadFileBytes. A copy would close it twice, so it
// is built in place.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
};

// "256 MB", "1 KB", "100 bytes": the limit in the largest unit that counts it whole.
std::string SizeText(std::size_t bytes) {
  const struct {
    const char *name;
    int shift;
  } units[] = {{"GB", 30}, {"MB", 20}, {"KB", 10}};
  for (const auto &u : units) {
    // 1572864 is no whole number of MB and gives "1536 KB"; 1536 gives "1536 bytes". Zero divides
    // by every unit, so it is kept out and gives "0 bytes".
    if (bytes != 0 && bytes % (std::size_t(1) << u.shift) == 0) {
      return std::to_string(bytes >> u.shift) + " " + u.name;
    }
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Drops any partial body, so a failed load leaves no bytes behind, and returns false for callers
// to pass straight on.
bool Refused(std::string reason, std::vector<std::uint8_t> &out) {
  out.clear();
  SetLastLoadFailure(std::move(reason));
  return false;
}

// The flags record why WriteBody stopped; libcurl itself reports both cases as the same write
// error.
struct Sink {
  std::vector<std::uint8_t> *out;
  std::size_t limit;
  bool over = false;    // the body went past the limit
  bool memory = false;  // memory ran out
};

// A body over the limit, or memory running out, stops the transfer (a short count fails it).
std::size_t WriteBody(char *data, std::size_t size, std::size_t count, void *user) {
  auto *sink = static_cast<Sink *>(user);
  const std::size_t bytes = size * count;
  // Checked before the bytes are added: with a limit of 100 and 90 held, 10 more pass and 11 stop
  // the transfer.
  if (sink->out->size() + bytes > sink->limit) {
    sink->over = true;
    return 0;
  }
  // The caller is libcurl's C code, which an exception must not unwind through.
  try {
    sink->out->insert(sink->out->end(), data, data + bytes);
  } catch (const std::bad_alloc &) {
    sink->memory = true;
    return 0;
  }
  return bytes;
}

// Reads what a FIFO, device or pipe gives until its end, at most `limit` bytes.
bool ReadStream(int fd, std::size_t limit, std::vector<std::uint8_t> &out) {
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refused(std::strerror(errno), out);
    if (n == 0) return true;
    // A stream has no size to check beforehand, so the total is tested at each chunk.
    if (out.size() + std::size_t(n) > limit) return Refused("larger than " + SizeText(limit), out);
    try {
      out.insert(out.end(), buffer, buffer + n);
    } catch (const std::bad_alloc &) {
      return Refused("out of memory", out);
    }
  }
}

// The one line for a transfer that gave no body.
std::string TransferFailure(const CurlLibrary &c, CURLcode result, long status, const Sink &sink,
                            const LoadLimits &l, CURL *curl) {
  // A transfer that succeeded gets here only with a status outside 200 to 299. The sink's flags
  // come before the generic text at the end, which would only speak of a write error.
  if (result == CURLE_OK) return "HTTP status " + std::to_string(status);
  if (sink.over || result == CURLE_FILESIZE_EXCEEDED) {
    return "body larger than " + SizeText(l.max_bytes);
  }
  if (sink.memory) return "out of memory";
  if (result == CURLE_OPERATION_TIMEDOUT) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", double(l.timeout_ms) / 1000);
    return std::string("timed out after ") + seconds + " s";
  }
  if (result == CURLE_TOO_MANY_REDIRECTS) {
    return "more than " + std::to_string(l.max_redirects) + " redirects (a redirect loop?)";
  }
  if (result == CURLE_COULDNT_RESOLVE_HOST) {
    const char *url = nullptr;
    // After redirects this is the last URL tried, so the host named is the one that failed. The
    // handle owns the text.
    c.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    std::string host = url != nullptr ? url : "";
    // The scheme goes first, as its colon would otherwise end the host; the cut then drops port,
    // path, query and fragment.
    if (std::size_t start = host.find("://"); start != std::string::npos) host.erase(0, start + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    return "no such host " + host;
  }
  return c.easy_strerror(result);
}

void SetTransferOptions(const CurlLibrary &c, CURL *curl, const std::string &url, Sink &sink,
                        const LoadLimits &l) {
  c.easy_setopt(curl, CURLOPT_URL, url.c_str());
  c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  c.easy_setopt(curl, CURLOPT_MAXREDIRS, l.max_redirects);
  c.easy_setopt(curl, CURLOPT_TIMEOUT_MS, l.timeout_ms);
  c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, l.connect_timeout_ms);
  // Refuses a body whose announced length is too large before it is received; WriteBody catches
  // those that announce none.
  c.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(l.max_bytes));
  c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, on any thread
  c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  // libcurl keeps only the pointer, so the sink must outlive the transfer.
  c.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
}

}  // namespace

// Returns a copy, so a load under way keeps its limits when another thread changes them.
LoadLimits CurrentLoadLimits() {
  std::lock_guard<std::mutex> lock(limits_mutex);
  return Limits();
}

void SetLoadLimits(const LoadLimits &limits) {
  std::lock_guard<std::mutex> lock(limits_mutex);
  Limits() = limits;
}

const char *const kChangedWhileRead = "the file ended early (it changed while it was read)";

bool ReadFileBytes(const std::string &path, ResourceBytes &out) {
  // On success the content is in `mapped` or in `read`, so both are emptied first in case `out` is
  // reused.
  out.mapped.reset();
  std::vector<std::uint8_t> &bytes = out.read;
  bytes.clear();
  if (qvx_fault_hit("appkit.file.read")) return Refused("the file could not be read", bytes);
  FdCloser file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info {};
  // The error text is made before `file` closes the descriptor, which could change errno.
  if (file.fd < 0 || fstat(file.fd, &info) != 0) return Refused(std::strerror(errno), bytes);
  if (S_ISDIR(info.st_mode)) return Refused(std::strerror(EISDIR), bytes);
  const std::size_t limit = CurrentLoadLimits().max_bytes;
  if (!S_ISREG(info.st_mode)) return ReadStream(file.fd, limit, bytes);
  if (std::uint64_t(info.st_size) > limit) return Refused("larger than " + SizeText(limit), bytes);
  out.mapped = imaging::MappedFile::map(file.fd, std::size_t(info.st_size));
  // Without a mapping, the file is read into memory below.
  if (out.mapped != nullptr) return true;
  try {
    bytes.resize(std::size_t(info.st_size));
  } catch (const std::bad_alloc &) {
    return Refused("out of memory", bytes);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refused(std::strerror(errno), bytes);
    // The buffer was sized from fstat, so an end before it is full means the file shrank. Bytes
    // appended since then are not read.
    if (n == 0) return Refused(kChangedWhileRead, bytes);
    done += std::size_t(n);
  }
  return true;
}

bool FetchHttpBytes(const std::string &url, std::vector<std::uint8_t> &out) {
  out.clear();
  if (qvx_fault_hit("appkit.url.fetch")) return Refused("the transfer could not start", out);
  const CurlLibrary *c = Curl();
  if (c == nullptr) return Refused("libcurl could not be opened", out);
  CURL *curl = c->easy_init();
  if (curl == nullptr) return Refused("the transfer could not start", out);
  const LoadLimits limits = CurrentLoadLimits();
  Sink sink{&out, limits.max_bytes};
  SetTransferOptions(*c, curl, url, sink, limits);
  const CURLcode result = c->easy_perform(curl);
  long status = 0;
  c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (result == CURLE_OK && status >= 200 && status < 300) {
    c->easy_cleanup(curl);
    return true;
  }
  // Built before the cleanup, because it may ask the handle for its URL.
  std::string reason = TransferFailure(*c, result, status, sink, limits, curl);
  c->easy_cleanup(curl);
  // Also discards the body of an error page, which WriteBody has collected like any other.
  return Refused(std::move(reason), out);
}

}  // namespace appkit
