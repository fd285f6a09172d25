/*
 * Writes the program's messages to standard error with control characters escaped, and returns the
 * matching status so callers can report and return at once.
 */
#include <cstdio>

#include "commands.hpp"
#include "line_text.hpp"

namespace qvx {

void say(const std::string &message) {
  std::fprintf(stderr, "qvx: %s\n", escape_controls(message).c_str());
}

Status fail(const std::string &message) {
  say(message);
  return kFailure;
}

Status usage_error(const std::string &message) {
  std::fprintf(stderr, "qvx: %s (see qvx --help)\n", escape_controls(message).c_str());
  return kUsage;
}

}  // namespace qvx
