#include "commands.hpp"

#include <array>
#include <cstdio>

namespace qvx {
namespace {

const std::array<Command, 2> kCommands{{
    {"classes", "",
     "list every registered class: record words, rows, properties, constants, categories",
     "Loads QVXFamily.so and NSImageQVX.so and prints, for every class they register, the 25\n"
     "words of its class record, each method row with its flags and whether host code can\n"
     "assign it, the shared methods, the properties and the constants; then the categories\n"
     "the bundles add to Cocoa classes, with each method's selector and type encoding.",
     run_classes},
    {"help", "[command]", "show what a command does",
     "Without a command, lists the commands; with one, shows what it does.", run_help},
}};

}  // namespace

std::span<const Command> commands() { return kCommands; }

const Command *find_command(std::string_view name) {
  for (const Command &command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

Status fail(const std::string &message) {
  std::fprintf(stderr, "qvx: %s\n", message.c_str());
  return kFailure;
}

Status usage_error(const std::string &message) {
  std::fprintf(stderr, "qvx: %s (see qvx --help)\n", message.c_str());
  return kUsage;
}

}  // namespace qvx
