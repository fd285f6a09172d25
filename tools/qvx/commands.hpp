// The commands of the host program: one file per command, all listed in one table that the
// main program dispatches on. A command gets its arguments (the command name removed) and
// answers an exit status: 0 success, 1 failure, 2 usage error.
//
// The program itself holds only the table, the help and the messages, so that "qvx --help"
// starts without the host runtime and the stand-ins' thirty-odd libraries; the commands live
// in lib/libqvxcommands.so beside the bundles, opened when one is run, each exported under
// the entry name of its row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

enum Status { kSuccess = 0, kFailure = 1, kUsage = 2 };

struct Command {
  const char *name;
  const char *arguments;  // "" when the command takes none
  const char *summary;    // one line for the command list
  const char *help;       // the paragraph of "qvx help <name>"
  const char *entry;      // its function in libqvxcommands.so; nullptr for help, run here
};

// The signature of an entry: the arguments, and the exit status.
using CommandEntry = int (*)(const std::vector<std::string> *args);

std::span<const Command> commands();
const Command *find_command(std::string_view name);

// One line on standard error, "qvx: <message>", and the status to end with.
Status fail(const std::string &message);
Status usage_error(const std::string &message);
// One line on standard error, "qvx: <message>", that is no failure.
void say(const std::string &message);

// The commands, each in its own file.
Status run_classes(const std::vector<std::string> &args);
Status run_convert(const std::vector<std::string> &args);
Status run_info(const std::vector<std::string> &args);
Status run_load(const std::vector<std::string> &args);
Status run_help(const std::vector<std::string> &args);

}  // namespace qvx
