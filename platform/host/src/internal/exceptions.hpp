// The exception a bundle raised for the call in progress, and the message box.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "rb/plugin_abi.h"

namespace host::detail {

// The pending exception with its reference, handed to the caller; nil when none.
REALobject take_pending_exception();
std::size_t pending_exception_count();
void set_msgbox_capture(std::function<void(const std::string &)> capture);

// Raises the host's own OutOfMemoryException in the calling host code, as the real host does
// when an entry that answers nothing cannot get the memory it needs.
void raise_out_of_memory();

}  // namespace host::detail
