// Fetching the bytes behind a path or URL for the loading initialisers (limits in
// AppKit/ResourceLoading.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/mapped_file.hpp"

namespace appkit {

// The bytes behind a path or URL: read into memory, or, for a regular file, mapped, so that
// memory follows what the decoder reads of it rather than the file's size.
struct ResourceBytes {
  std::vector<std::uint8_t> read;
  std::shared_ptr<imaging::MappedFile> mapped;

  const std::uint8_t *data() const { return mapped ? mapped->data() : read.data(); }
  std::size_t size() const { return mapped ? mapped->size() : read.size(); }
  // True when the bytes are a mapped file's that was cut shorter while it was read.
  bool cut_short() const { return mapped && mapped->cut_short(); }
};

// The bytes of a file (a regular one mapped where it can be, else read), or of a FIFO or device
// read to its end; false for a missing, unreadable or too large file, or when memory runs out
// (fault site "appkit.file.read"). Each false sets the last load failure
// (AppKit/LoadFailure.hpp).
bool ReadFileBytes(const std::string &path, ResourceBytes &out);
// What the last load failure says of a file that changed while it was read.
extern const char *const kChangedWhileRead;

// The body of an http: or https: URL answered with a 2xx status; false for any other answer, a
// time-out, a body over the byte limit or a transfer error (fault site "appkit.url.fetch"),
// each saying which as the last load failure.
bool FetchHttpBytes(const std::string &url, std::vector<std::uint8_t> &out);

}  // namespace appkit
