// The progress of a batch on a terminal: one line on standard error, rewritten in place with
// a carriage return as files finish. When standard error is not a terminal nothing is drawn,
// and failure lines are all that is written.
#pragma once

#include <cstddef>
#include <string>

namespace qvx {

class ProgressLine {
 public:
  explicit ProgressLine(std::size_t total);
  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

  // One more file done.
  void finished(bool ok);
  // A failure line ("a.png: not an image", written as by fail()) above the progress line.
  void failure(const std::string &message);
  // Takes the progress line away, leaving the failure lines.
  void clear();

 private:
  void draw();
  void erase();

  std::size_t total_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  std::size_t drawn_ = 0;  // characters of the line on screen
  bool terminal_;
};

}  // namespace qvx
