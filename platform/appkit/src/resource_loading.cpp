// Reading files and fetching http(s) bodies into memory, each bounded by the load limits.
#include "resource_loading.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "AppKit/ResourceLoading.hpp"
#include "curl_library.hpp"
#include "fault/fault.h"

namespace appkit {
namespace {

// Fills a caller's vector from a regular file or an HTTP transfer and answers whether that worked;
// a failure leaves the vector empty. Both readers take the shared limits through
// CurrentLoadLimits, which copies them under this mutex. A fetch keeps one copy throughout, so
// SetLoadLimits affects only later fetches.
std::mutex limits_mutex;
// Hold limits_mutex while using the reference.
LoadLimits &Limits() {
  static LoadLimits limits;
  return limits;
}

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};

struct Sink {
  std::vector<std::uint8_t> *out;
  std::size_t limit;
};

// A body over the limit, or memory running out, stops the transfer (a short count fails it).
std::size_t WriteBody(char *data, std::size_t size, std::size_t count, void *user) {
  auto *sink = static_cast<Sink *>(user);
  const std::size_t bytes = size * count;
  // Exactly the limit is allowed: with limit 10 and 8 bytes held, 2 more pass but 3 are refused.
  if (sink->out->size() + bytes > sink->limit) return 0;
  // An exception must not unwind through libcurl's C frames.
  try {
    sink->out->insert(sink->out->end(), data, data + bytes);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return bytes;
}

// libcurl keeps only the pointer to sink, so sink must outlive easy_perform.
void SetTransferOptions(const CurlLibrary &c, CURL *curl, const std::string &url, Sink &sink,
                        const LoadLimits &l) {
  c.easy_setopt(curl, CURLOPT_URL, url.c_str());
  c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  c.easy_setopt(curl, CURLOPT_MAXREDIRS, l.max_redirects);
  c.easy_setopt(curl, CURLOPT_TIMEOUT_MS, l.timeout_ms);
  c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, l.connect_timeout_ms);
  // Can refuse an announced length early; WriteBody still counts bytes when none is announced.
  c.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(l.max_bytes));
  c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, on any thread
  c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  c.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
}

}  // namespace

LoadLimits CurrentLoadLimits() {
  std::lock_guard<std::mutex> lock(limits_mutex);
  return Limits();
}

void SetLoadLimits(const LoadLimits &limits) {
  std::lock_guard<std::mutex> lock(limits_mutex);
  Limits() = limits;
}

bool ReadFileBytes(const std::string &path, std::vector<std::uint8_t> &out) {
  out.clear();
  if (qvx_fault_hit("appkit.file.read")) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  struct stat info {};
  // Asking the open handle, not the path, ties type and size to the file actually read.
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) ||
      std::uint64_t(info.st_size) > CurrentLoadLimits().max_bytes) {
    return false;
  }
  try {
    out.resize(std::size_t(info.st_size));
  } catch (const std::bad_alloc &) {
    return false;
  }
  // A file that shrank since fstat gives a short count and fails; an empty one succeeds with 0
  // bytes.
  if (std::fread(out.data(), 1, out.size(), file.get()) != out.size()) {
    out.clear();
    return false;
  }
  return true;
}

bool FetchHttpBytes(const std::string &url, std::vector<std::uint8_t> &out) {
  out.clear();
  if (qvx_fault_hit("appkit.url.fetch")) return false;
  const CurlLibrary *c = Curl();
  if (c == nullptr) return false;
  CURL *curl = c->easy_init();
  if (curl == nullptr) return false;
  const LoadLimits limits = CurrentLoadLimits();
  Sink sink{&out, limits.max_bytes};
  SetTransferOptions(*c, curl, url, sink, limits);
  const CURLcode result = c->easy_perform(curl);
  long status = 0;
  // Must precede easy_cleanup, which frees the handle.
  c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  c->easy_cleanup(curl);
  // A 404 still ends as CURLE_OK, so the status is tested too and the error page's body dropped.
  if (result == CURLE_OK && status >= 200 && status < 300) return true;
  out.clear();
  return false;
}

}  // namespace appkit
