// Text made safe for one line of a terminal: control characters in file names (a newline, an
// escape sequence) would split a message or drive the terminal, so they are shown escaped.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// "\n", "\r", "\t" and "\e" as such, every other byte below 0x20 and 0x7f as "\xHH"; all else,
// including UTF-8, as it is.
std::string escape_controls(std::string_view text);

}  // namespace qvx
