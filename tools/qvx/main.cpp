// qvx: the host program. Dispatches the first argument to a command of the table.
#include <string>
#include <vector>

#include "commands.hpp"

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return qvx::usage_error("no command given");
  std::string name = args.front();
  args.erase(args.begin());
  if (name == "--help" || name == "-h") return qvx::run_help(args);
  const qvx::Command *command = qvx::find_command(name);
  if (command == nullptr) return qvx::usage_error("unknown command '" + name + "'");
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return qvx::run_help({name});
  return command->run(args);
}
