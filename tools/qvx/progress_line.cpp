/*
 * Keeps one status line current on standard error: a change of the counts redraws it, and a
 * failure message is printed between an erase and a redraw so that the two do not share a line.
 */
#include "progress_line.hpp"

#include <unistd.h>

#include <cstdio>

#include "commands.hpp"

namespace qvx {

ProgressLine::ProgressLine(std::size_t total) : total_(total), terminal_(isatty(STDERR_FILENO)) {
  draw();
}

void ProgressLine::finished(bool ok) {
  ++done_;
  if (!ok) ++failed_;
  draw();
}

void ProgressLine::failure(const std::string &message) {
  erase();
  fail(message);
  draw();
}

void ProgressLine::clear() {
  erase();
  // Comes after erase(), which does nothing once this is false; later draws are then skipped too.
  terminal_ = false;
}

void ProgressLine::draw() {
  if (!terminal_) return;
  char line[128];
  int n = std::snprintf(line, sizeof line, "\rconverting: %zu of %zu done", done_, total_);
  if (failed_ > 0) {
    n += std::snprintf(line + n, sizeof line - n, ", %zu failed", failed_);
  }
  std::fputs(line, stderr);
  std::fflush(stderr);
  // The leading carriage return takes no column: "\rconverting: 3 of 10 done" is 25 characters, of
  // which 24 need blanking.
  drawn_ = static_cast<std::size_t>(n - 1);
}

// Blanks over the old line: no terminal control codes are needed for it.
void ProgressLine::erase() {
  if (!terminal_ || drawn_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawn_), "");
  std::fflush(stderr);
  drawn_ = 0;
}

}  // namespace qvx
