// Running a command of the table from libqvxcommands.so, in the lib folder beside the
// program's bin folder: opened only when a command is run, so the help needs none of it.
#pragma once

#include <string>
#include <vector>

#include "commands.hpp"

namespace qvx {

// The command's exit status; a failure, said in one line, when the library or the entry
// cannot be found.
Status run_from_library(const Command &command, const std::vector<std::string> &args);

}  // namespace qvx
