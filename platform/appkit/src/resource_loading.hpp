// Fetching the bytes behind a path or URL for the loading initialisers (limits in
// AppKit/ResourceLoading.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace appkit {

// The bytes of a file, or of a FIFO or device read to its end; false for a missing, unreadable
// or too large file, or when memory runs out (fault site "appkit.file.read"). Each false sets
// the last load failure (AppKit/LoadFailure.hpp).
bool ReadFileBytes(const std::string &path, std::vector<std::uint8_t> &out);

// The body of an http: or https: URL answered with a 2xx status; false for any other answer, a
// time-out, a body over the byte limit or a transfer error (fault site "appkit.url.fetch"),
// each saying which as the last load failure.
bool FetchHttpBytes(const std::string &url, std::vector<std::uint8_t> &out);

}  // namespace appkit
