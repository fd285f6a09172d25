// qvx help [command], qvx --help.
#include <cstdio>

#include "commands.hpp"

namespace qvx {
namespace {

void print_overview() {
  std::printf(
      "usage: qvx <command> [arguments]\n\n"
      "Loads the NSImageQVX plug-in and its sibling bundle as the REALbasic host does, and\n"
      "lets you use them from the command line.\n\ncommands:\n");
  // The list comes from the same table that find_command serves, with names padded to ten columns
  // so that the summaries line up.
  for (const Command &c : commands()) std::printf("  %-10s %s\n", c.name, c.summary);
  std::printf(
      "\nThe bundles are read from the lib folder beside the program's bin folder, or from\n"
      "the folder named by QVX_BUNDLE_DIR. Exit status: 0 success, 1 failure, 2 usage error.\n"
      "qvx --version prints the version.\n");
}

void print_command(const Command &c) {
  // The space before the arguments is printed only when there are some, so arguments must be an
  // empty string, not null, for a command without any.
  std::printf("usage: qvx %s%s%s\n\n%s\n", c.name, *c.arguments ? " " : "", c.arguments, c.help);
}

}  // namespace

Status run_help(const std::vector<std::string> &args) {
  if (args.size() > 1) return usage_error("help takes at most one command");
  if (args.empty()) {
    print_overview();
    return kSuccess;
  }
  const Command *command = find_command(args[0]);
  // Asking for help on an unknown name is a usage error, unlike plain help, which succeeds.
  if (command == nullptr) return usage_error("no command '" + args[0] + "'");
  print_command(*command);
  return kSuccess;
}

}  // namespace qvx
