// Reading what the image commands are given: a file's bytes, or standard input's for "-",
// and the names messages give them.
#pragma once

#include <string>

#include "row_calls.hpp"

namespace qvx {

// Every byte of the file, or of standard input for "-"; the system's reason on failure.
Outcome<std::string> read_input(const std::string &path);
// The path as messages name it: "standard input" or "standard output" for "-".
std::string input_name(const std::string &path);
std::string output_name(const std::string &path);

}  // namespace qvx
