// What SIGINT, SIGTERM and SIGHUP do to "qvx convert": a temporary output file being written is
// removed, and the process ends by the same signal (the shell's status 128 + the signal). A
// batch's parent instead passes the signal on to its workers and carries on until they have
// ended (each removing its own temporary file), then ends by the signal itself.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace qvx {

// Installs the handlers; once a process is enough, later calls do nothing.
void install_signal_cleanup();

// The temporary file the handler removes; an empty path clears it. Signals are held while the
// name changes, so the handler never sees half of one.
void set_temporary_file(const std::string &path);

// From now on the handler passes signals to these processes instead of ending this one (an
// empty list ends the passing on).
void forward_signals_to(const std::vector<pid_t> &workers);
// The signal that was passed on, or 0.
int forwarded_signal();
// Ends the process by `signal`, with its default action.
[[noreturn]] void end_by_signal(int signal);

// Lets the three signals through again: for a worker forked while they were held.
void release_signals();

// Holds the three signals for its lifetime, so that a step (a rename and the clearing of the
// temporary name) is not interrupted half done; they are delivered when it ends.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold &) = delete;
  SignalHold &operator=(const SignalHold &) = delete;

 private:
  sigset_t previous_;
};

}  // namespace qvx
