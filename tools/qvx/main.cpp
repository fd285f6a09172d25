// qvx: the host program. Dispatches the first argument to a command of the table.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_library.hpp"
#include "commands.hpp"

namespace {

// What the command wrote to standard output must have reached it: a full disk or a closed pipe
// is a failure, not a success.
int flushed(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  int error = errno;
  std::fprintf(stderr, "qvx: standard output: %s\n", std::strerror(error));
  return qvx::kFailure;
}

int dispatch(std::vector<std::string> args) {
  if (args.empty()) return qvx::usage_error("no command given");
  std::string name = args.front();
  args.erase(args.begin());
  if (name == "--help" || name == "-h") return qvx::run_help(args);
  if (name == "--version") {
    if (!args.empty()) return qvx::usage_error("--version takes no arguments");
    std::printf("qvx %s\n", QVX_VERSION);
    return qvx::kSuccess;
  }
  const qvx::Command *command = qvx::find_command(name);
  if (command == nullptr) return qvx::usage_error("unknown command '" + name + "'");
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return qvx::run_help({name});
  if (command->entry == nullptr) return qvx::run_help(args);
  return qvx::run_from_library(*command, args);
}

}  // namespace

int main(int argc, char **argv) {
  return flushed(dispatch(std::vector<std::string>(argv + 1, argv + argc)));
}
