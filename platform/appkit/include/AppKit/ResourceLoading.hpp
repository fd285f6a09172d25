// How NSImage's file and URL initialisers fetch bytes: files are read whole; http: and https:
// URLs through libcurl, following a few redirects, within a time-out and a byte limit, and only
// a 2xx answer counts. The limits are process-wide; tests shorten them.
//
// Fault sites: "appkit.file.read" (a file cannot be read), "appkit.url.fetch" (a transfer fails
// before it starts).
#pragma once

#include <cstddef>

namespace appkit {

struct LoadLimits {
  long timeout_ms = 30000;                         // the whole transfer
  long connect_timeout_ms = 10000;                 // until connected
  std::size_t max_bytes = std::size_t(256) << 20;  // a longer body or file is refused
  long max_redirects = 5;
};

// The limits in force; SetLoadLimits replaces them for every later load.
LoadLimits CurrentLoadLimits();
void SetLoadLimits(const LoadLimits &limits);

}  // namespace appkit
