// What the host could not make for lack of memory: a string, object or array it answered nil
// for. The real host raises an out-of-memory
// exception in the program then; here the program asks (Host::take_shortage).
#pragma once

#include <optional>
#include <string>

namespace host::detail {

// Keeps the first shortage since the last take ("a host string").
void note_shortage(const char *what);
std::optional<std::string> take_shortage();

}  // namespace host::detail
