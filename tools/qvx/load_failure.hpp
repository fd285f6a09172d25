// What AppKit says of the last image load that gave nothing, as errno says why a call failed:
// the plug-in's rows only answer false, so the host program asks the AppKit its bundles brought
// in, by name, for the reason ("HTTP status 404", "PNG: file is truncated"). And the load
// limits of "qvx load", which AppKit keeps.
#pragma once

#include <string>

namespace qvx {

// The reason, or `otherwise` when AppKit gives none (or is not loaded).
std::string last_load_failure(const std::string &otherwise);

// Sets AppKit's time-out (whole transfer) and byte limit of later loads; false when AppKit
// offers no way to.
bool set_load_limits(long timeout_ms, unsigned long long max_bytes);

}  // namespace qvx
