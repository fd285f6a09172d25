#include "batch_runner.hpp"

#include <limits.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "bundle_loading.hpp"
#include "line_text.hpp"
#include "progress_line.hpp"
#include "signal_cleanup.hpp"

namespace qvx {
namespace {

// A worker's report, one line: "<index> ok", "<index> failed <message>", "<index> note
// <message>" (said before the file's ok), or "- fatal <message>"
// when the worker cannot start (no bundles). Each is one write() of at most PIPE_BUF bytes, so
// the reports of several workers never interleave.
struct Report {
  std::string index;
  std::string kind;
  std::string message;
};

void send_report(int fd, const Report &report) {
  std::string line = escape_controls(report.index + " " + report.kind + " " + report.message);
  if (line.size() > PIPE_BUF - 1) line.resize(PIPE_BUF - 1);
  line += '\n';
  while (write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

Report parse_report(const std::string &line) {
  Report report;
  std::size_t first = line.find(' ');
  std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  report.index = line.substr(0, first);
  // For "7 failed a.png: not an image" the spaces are at 1 and 8, so the kind is the 6 characters
  // from 2 and the message starts at 9. Without a second space the length is huge and substr stops
  // at the end of the line.
  if (first != std::string::npos) report.kind = line.substr(first + 1, second - first - 1);
  if (second != std::string::npos) report.message = line.substr(second + 1);
  return report;
}

[[noreturn]] void run_worker(const std::vector<ConversionJob> &jobs,
                             const ConversionSettings &settings, std::atomic<uint32_t> &next,
                             int fd) {
  if (std::string problem = load_family_bundles(); !problem.empty()) {
    send_report(fd, {"-", "fatal", problem});
    std::exit(kFailure);
  }
  for (uint32_t i; (i = next.fetch_add(1)) < jobs.size();) {
    ConversionResult result = convert_file(jobs[i], settings);
    if (!result.note.empty()) send_report(fd, {std::to_string(i), "note", result.note});
    bool ok = result.failure.empty();
    send_report(fd, {std::to_string(i), ok ? "ok" : "failed", result.failure});
  }
  close(fd);
  std::exit(kSuccess);
}

// What the parent has heard of the batch, shown as it comes.
class BatchTally {
 public:
  explicit BatchTally(std::size_t total) : reported_(total, false), progress_(total) {}

  void take(const Report &report) {
    if (report.kind == "fatal") {
      if (fatal_.insert(report.message).second) progress_.failure(report.message);
      return;
    }
    if (report.kind == "note") {
      progress_.failure(report.message);  // a line of its own, the progress drawn after it
      return;
    }
    std::size_t i = std::strtoul(report.index.c_str(), nullptr, 10);
    if (i >= reported_.size() || reported_[i]) return;
    reported_[i] = true;
    bool ok = report.kind == "ok";
    if (!ok) {
      failed_ = true;
      progress_.failure(report.message);
    }
    progress_.finished(ok);
  }

  // Ended by a signal: only the progress line goes.
  void interrupted() { progress_.clear(); }

  // Once every worker has ended: a line for each input that no worker reported on, unless a
  // fatal problem has already said why.
  Status finish(const std::vector<ConversionJob> &jobs, const std::string &why) {
    progress_.clear();
    bool missing = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (reported_[i]) continue;
      missing = true;
      if (fatal_.empty()) fail(jobs[i].input + ": not converted: " + why);
    }
    return failed_ || missing || !fatal_.empty() ? kFailure : kSuccess;
  }

 private:
  std::vector<bool> reported_;
  std::set<std::string> fatal_;
  bool failed_ = false;
  ProgressLine progress_;
};

// Reads reports until every worker has closed its end of the pipe.
void collect_reports(int fd, BatchTally &tally) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    // One read may bring several lines or stop inside one; an unfinished tail stays in pending
    // until the next read completes it.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      tally.take(parse_report(pending.substr(0, end)));
      pending.erase(0, end + 1);
    }
  }
}

// Why workers ended without reporting on every file: the first abnormal end seen.
std::string wait_for_workers(const std::vector<pid_t> &workers) {
  std::string why = "its worker process ended early";
  for (pid_t pid : workers) {
    int status = 0;
    // Waiting is tried again when a signal interrupts it, so that status holds the child's real
    // end.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
      why = "its worker process was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
            strsignal(WTERMSIG(status)) + ")";
    }
  }
  return why;
}

std::vector<pid_t> start_workers(int count, const std::vector<ConversionJob> &jobs,
                                 const ConversionSettings &settings, std::atomic<uint32_t> &next,
                                 int pipe_fds[2]) {
  std::vector<pid_t> workers;
  std::fflush(nullptr);
  for (int k = 0; k < count; ++k) {
    pid_t pid = fork();
    if (pid == 0) {
      close(pipe_fds[0]);
      release_signals();
      run_worker(jobs, settings, next, pipe_fds[1]);
    }
    if (pid < 0) break;
    workers.push_back(pid);
  }
  close(pipe_fds[1]);
  return workers;
}

}  // namespace

Status run_batch(const std::vector<ConversionJob> &jobs, const ConversionSettings &settings,
                 int workers) {
  void *shared = mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED)
    return fail(std::string("cannot share memory with workers: ") + std::strerror(errno));
  auto *next = new (shared) std::atomic<uint32_t>(0);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    munmap(shared, sizeof *next);
    return fail(std::string("cannot make a pipe for workers: ") + std::strerror(errno));
  }
  int count = std::min<int>(workers, static_cast<int>(jobs.size()));
  std::vector<pid_t> started;
  {
    // A signal from now on goes to the workers, which remove their temporary files and end;
    // the parent ends by it once they have.
    SignalHold hold;
    started = start_workers(count, jobs, settings, *next, pipe_fds);
    forward_signals_to(started);
  }
  BatchTally tally(jobs.size());
  if (started.empty()) {
    tally.take(Report{"-", "fatal", std::string("cannot start a worker: ") + std::strerror(errno)});
  }
  collect_reports(pipe_fds[0], tally);
  close(pipe_fds[0]);
  std::string why = wait_for_workers(started);
  forward_signals_to({});
  munmap(shared, sizeof *next);
  if (int signal = forwarded_signal(); signal != 0) {
    tally.interrupted();
    end_by_signal(signal);
  }
  return tally.finish(jobs, why);
}

}  // namespace qvx
