// Host strings over a mapped file (imaging/mapped_file.hpp): the bytes are the file's pages,
// read in as they are first touched, instead of a copy made up front.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rb/plugin_abi.h"

namespace host::detail {

// A new string with one reference whose bytes are the first `size` (at least 1) bytes of the
// open regular file `fd`, or nil when they cannot be mapped.
REALstring new_mapped_string(int fd, std::size_t size, uint32_t encoding);
bool is_mapped_string(REALstring string);
// True when `string` is a mapped file's and the file is now shorter than the string, or some of
// its pages were gone when touched (they read as zeros).
bool mapped_string_cut_short(REALstring string);

}  // namespace host::detail
