// Reading what the image commands are given: a file's bytes, or standard input's for "-",
// and the names messages give them.
#pragma once

#include <cstdint>
#include <string>

#include "host/handles.hpp"
#include "input_limit.hpp"
#include "row_calls.hpp"

namespace qvx {

// Every byte of the file, or of standard input for "-", up to `limit` bytes, as the host string
// an image is made from (a regular file is mapped into it, or read straight into it where it
// cannot be mapped; see load_image for a file truncated while mapped); the system's
// reason on failure, and "larger than 256 MB (--max-input)" for an input over the limit. A
// regular file's size is checked before anything is read; a FIFO, a device or a pipe is read
// to its end or to the limit.
Outcome<host::String> read_input(const std::string &path, uint64_t limit = kDefaultMaxInput);
// The path as messages name it: "standard input" or "standard output" for "-".
std::string input_name(const std::string &path);
std::string output_name(const std::string &path);

}  // namespace qvx
