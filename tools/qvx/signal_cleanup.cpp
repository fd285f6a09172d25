/*
 * Handles the three ending signals through one handler and a little static state: the temporary
 * file's name and the list of workers. With no workers listed the handler removes the file and
 * ends the process; otherwise it forwards the signal and returns, and the parent learns of it from
 * forwarded_signal. Code that changes the state holds the signals meanwhile.
 */
#include "signal_cleanup.hpp"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace qvx {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kMostWorkers = 1024;

// What the handler reads: plain storage, written only while the signals are held.
char temporary_path[PATH_MAX + 1];
pid_t workers_to_signal[kMostWorkers];
std::size_t worker_count = 0;
volatile std::sig_atomic_t passed_on = 0;

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

extern "C" void on_signal(int signal) {
  int saved = errno;
  if (temporary_path[0] != '\0') unlink(temporary_path);
  temporary_path[0] = '\0';
  // Does not return, so the lines below run only in a parent with workers.
  if (worker_count == 0) end_by_signal(signal);
  for (std::size_t i = 0; i < worker_count; ++i) kill(workers_to_signal[i], signal);
  passed_on = signal;
  // The interrupted code may be about to read errno, which unlink and kill can change.
  errno = saved;
}

}  // namespace

void install_signal_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  // Holds all three signals while the handler runs, so a second one cannot interrupt it.
  action.sa_mask = cleanup_signals();
  for (int s : kSignals) {
    struct sigaction old {};
    // A signal the caller had ignored (nohup) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void set_temporary_file(const std::string &path) {
  SignalHold hold;
  std::size_t n = std::min(path.size(), sizeof temporary_path - 1);
  std::memcpy(temporary_path, path.data(), n);
  temporary_path[n] = '\0';
}

void forward_signals_to(const std::vector<pid_t> &workers) {
  SignalHold hold;
  worker_count = std::min(workers.size(), kMostWorkers);
  std::copy_n(workers.begin(), worker_count, workers_to_signal);
}

int forwarded_signal() { return passed_on; }

void end_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Inside the handler the signal is blocked, and raise would only leave it pending; it must be
  // let through first.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if raise came back; SIGINT (2) gives 130.
  _exit(128 + signal);
}

void release_signals() {
  sigset_t set = cleanup_signals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

SignalHold::SignalHold() {
  sigset_t set = cleanup_signals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

// Restoring the earlier mask, not simply unblocking, lets holds nest: an inner one ending leaves
// the outer in force.
SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace qvx
