// Host strings over a mapped file. The mapping sits between a page before it (which holds the
// byte before the text) and a page after it (zeros, for the zero byte after the text). A file cut
// shorter while mapped would end the process with SIGBUS at the first touch of a page past its
// new end: a handler of that signal puts zero pages over the rest of the mapping, marks it cut
// short and lets the read go on, so that the program can say what happened. A file cut within
// pages already read shows no fault; its size, compared with the mapping's, tells then.
#include "internal/mapped_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "internal/strings.hpp"

namespace host::detail {
namespace {

// A mapping the handler may mend: [start, end) while start is not 0; the file stays open to
// compare its size with the mapping's.
struct Guarded {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut_short{false};
  int fd = -1;
  std::size_t size = 0;
};

// As many files as a program keeps mapped at once; one more is read instead of mapped.
constexpr std::size_t kGuardedMappings = 64;
Guarded guarded[kGuardedMappings];
std::mutex guarded_mutex;  // taken to claim and free entries, never by the handler

std::uintptr_t page_bytes = 0;
struct sigaction previous_action {};

// The bus error the handler cannot mend goes where it went before: to the handler there was,
// or (default or ignored) to the system's action, by putting it back and letting the faulting
// access run again.
void pass_on(int signal, siginfo_t *info, void *context) {
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal, info, context);
  } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
  }
}

void on_bus_error(int signal, siginfo_t *info, void *context) {
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guarded &entry : guarded) {
    std::uintptr_t start = entry.start.load(std::memory_order_acquire);
    std::uintptr_t end = entry.end.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= end) continue;
    std::uintptr_t page = address & ~(page_bytes - 1);
    void *zeros = mmap(reinterpret_cast<void *>(page), end - page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    entry.cut_short.store(true, std::memory_order_release);
    return;
  }
  pass_on(signal, info, context);
}

bool install_handler() {
  static const bool installed = [] {
    page_bytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previous_action) == 0;
  }();
  return installed;
}

Guarded *claim(std::uintptr_t start, std::uintptr_t end, int fd, std::size_t size) {
  std::lock_guard<std::mutex> lock(guarded_mutex);
  for (Guarded &entry : guarded) {
    if (entry.start.load(std::memory_order_relaxed) != 0) continue;
    entry.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (entry.fd < 0) return nullptr;
    entry.size = size;
    entry.cut_short.store(false, std::memory_order_relaxed);
    entry.end.store(end, std::memory_order_release);
    entry.start.store(start, std::memory_order_release);
    return &entry;
  }
  return nullptr;
}

void unclaim(Guarded &entry) {
  std::lock_guard<std::mutex> lock(guarded_mutex);
  entry.start.store(0, std::memory_order_release);
  entry.end.store(0, std::memory_order_release);
  close(entry.fd);
  entry.fd = -1;
}

std::uintptr_t whole_pages(std::size_t bytes) {
  return (static_cast<std::uintptr_t>(bytes) + page_bytes - 1) & ~(page_bytes - 1);
}

}  // namespace

REALstring new_mapped_string(int fd, std::size_t size, uint32_t encoding) {
  if (size == 0 || !install_handler()) return nullptr;
  std::uintptr_t file_span = whole_pages(size);
  if (file_span < size || file_span > SIZE_MAX - 2 * page_bytes) return nullptr;
  std::size_t span = static_cast<std::size_t>(file_span + 2 * page_bytes);
  void *region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  char *text = static_cast<char *>(region) + page_bytes;
  auto start = reinterpret_cast<std::uintptr_t>(text);
  Guarded *entry = claim(start, start + file_span, fd, size);
  if (entry == nullptr ||
      mmap(text, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    if (entry != nullptr) unclaim(*entry);
    munmap(region, span);
    return nullptr;
  }
  // Past the file's end its last page reads as zeros, unless the file has grown since.
  text[size] = '\0';
  REALstring string = new_string_over(text - 1, size, encoding, [region, span, entry] {
    unclaim(*entry);
    munmap(region, span);
  });
  if (string == nullptr) {
    unclaim(*entry);
    munmap(region, span);
  }
  return string;
}

bool mapped_string_cut_short(REALstring string) {
  if (string == nullptr) return false;
  auto text = reinterpret_cast<std::uintptr_t>(string_bytes(string).data());
  std::lock_guard<std::mutex> lock(guarded_mutex);
  for (const Guarded &entry : guarded) {
    if (entry.start.load(std::memory_order_relaxed) != text) continue;
    struct stat now {};
    bool shorter = fstat(entry.fd, &now) == 0 && std::uint64_t(now.st_size) < entry.size;
    return shorter || entry.cut_short.load(std::memory_order_acquire);
  }
  return false;
}

}  // namespace host::detail
