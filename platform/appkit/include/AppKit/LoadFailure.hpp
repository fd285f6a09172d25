// Why the last image load on this thread gave nil, in errno's way: the loading initialisers
// (initWithData:, initWithContentsOfFile:, initWithContentsOfURL:, ...) set it when they
// refuse and clear it when they succeed. One line for a person: "HTTP status 404", "timed out
// after 30 s", "no such host example.invalid", "larger than 256 MB", or the decoder's reason.
// Cocoa's own answer stays nil; the reason is only for programs that want to say why.
#pragma once

#include <string>

namespace appkit {

std::string LastLoadFailure();
void SetLastLoadFailure(std::string reason);

}  // namespace appkit

extern "C" {
// The same for programs that find AppKit's entry points by name (the host program does, as
// its bundles bring AppKit in): the reason, "" when the last load succeeded. The text stays
// valid until the thread's next load.
const char *QVXLastImageLoadFailure(void);
// Replaces the time-out (whole transfer, milliseconds) and the byte limit of every later load
// (AppKit/ResourceLoading.hpp); 0 keeps a limit as it is.
void QVXSetImageLoadLimits(long timeout_ms, unsigned long long max_bytes);
}
