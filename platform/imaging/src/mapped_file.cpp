// Mapped files. The mapping sits between a page before it (for the byte before the bytes) and a
// page after it (zeros). A file cut shorter while mapped raises SIGBUS at the first touch of a
// page past its new end: the handler puts zero pages over the rest of that mapping, marks it cut
// short and lets the read go on. A cut within pages already touched shows no fault; the file's
// size, compared with the mapping's, tells then.
#include "imaging/mapped_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "fault/fault.h"

namespace imaging {

// A mapping the handler may mend: [start, end) while start is not 0; the file stays open to
// compare its size with the mapping's.
struct MappingGuard {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut_short{false};
  int fd = -1;
};

namespace {

// As many files as a process keeps mapped at once; one more is read instead.
constexpr std::size_t kGuards = 64;
MappingGuard guards[kGuards];
std::mutex guards_mutex;  // taken to claim and free guards, never by the handler

std::uintptr_t page_bytes = 0;
struct sigaction previous_action {};

// A bus error the handler cannot mend goes where it went before: to the handler there was, or
// (default or ignored) to the system's action, by putting that back and letting the faulting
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
  for (MappingGuard &guard : guards) {
    std::uintptr_t start = guard.start.load(std::memory_order_acquire);
    std::uintptr_t end = guard.end.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= end) continue;
    std::uintptr_t page = address & ~(page_bytes - 1);
    void *zeros = mmap(reinterpret_cast<void *>(page), end - page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    guard.cut_short.store(true, std::memory_order_release);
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

MappingGuard *claim(std::uintptr_t start, std::uintptr_t end, int fd) {
  std::lock_guard<std::mutex> lock(guards_mutex);
  for (MappingGuard &guard : guards) {
    if (guard.start.load(std::memory_order_relaxed) != 0) continue;
    guard.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (guard.fd < 0) return nullptr;
    guard.cut_short.store(false, std::memory_order_relaxed);
    guard.end.store(end, std::memory_order_release);
    guard.start.store(start, std::memory_order_release);
    return &guard;
  }
  return nullptr;
}

void unclaim(MappingGuard &guard) {
  std::lock_guard<std::mutex> lock(guards_mutex);
  guard.start.store(0, std::memory_order_release);
  guard.end.store(0, std::memory_order_release);
  close(guard.fd);
  guard.fd = -1;
}

std::uintptr_t whole_pages(std::size_t bytes) {
  return (static_cast<std::uintptr_t>(bytes) + page_bytes - 1) & ~(page_bytes - 1);
}

}  // namespace

std::shared_ptr<MappedFile> MappedFile::map(int fd, std::size_t size) {
  if (size == 0 || qvx_fault_hit("imaging.file.map") || !install_handler()) return nullptr;
  std::uintptr_t file_span = whole_pages(size);
  if (file_span < size || file_span > SIZE_MAX - 2 * page_bytes) return nullptr;
  std::shared_ptr<MappedFile> file;
  try {
    file.reset(new MappedFile);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  std::size_t span = static_cast<std::size_t>(file_span + 2 * page_bytes);
  void *region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  auto *data = static_cast<std::uint8_t *>(region) + page_bytes;
  auto start = reinterpret_cast<std::uintptr_t>(data);
  MappingGuard *guard = claim(start, start + file_span, fd);
  if (guard == nullptr ||
      mmap(data, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    if (guard != nullptr) unclaim(*guard);
    munmap(region, span);
    return nullptr;
  }
  file->region_ = region;
  file->span_ = span;
  file->data_ = data;
  file->size_ = size;
  file->guard_ = guard;
  // Past the file's end its last page reads as zeros, unless the file has grown since.
  data[size] = 0;
  return file;
}

MappedFile::~MappedFile() {
  if (guard_ == nullptr) return;
  unclaim(*guard_);
  munmap(region_, span_);
}

bool MappedFile::cut_short() const {
  struct stat now {};
  bool shorter = fstat(guard_->fd, &now) == 0 && std::uint64_t(now.st_size) < size_;
  return shorter || guard_->cut_short.load(std::memory_order_acquire);
}

}  // namespace imaging
