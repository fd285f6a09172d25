// Loading an image into a new NSImageQVX object the way a host program does: the bytes of an
// image file handed to "initWithData(data as string) as boolean".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

// The object holding the image decoded from these bytes (the host string is handed to the
// plug-in as it is, not copied); when the plug-in answers false, AppKit's reason
// ("not an image" when it gives none); the exception's Message when it raises one; "the file
// ended early (it changed while it was read)" when they are a mapped file cut shorter meanwhile.
Outcome<host::Object> load_image(const host::String &bytes);

// The image of an input as read_input gave it. A regular file it mapped (standard input aside) is
// loaded through its
// file URL with "initWithContentsOfURL(url as string) as boolean": AppKit maps the file too, so
// neither it nor the plug-in copies the bytes, and memory follows what the decoder reads (the
// load's byte limit is set to `limit` first). Any other input is loaded from its bytes, as by
// load_image.
Outcome<host::Object> load_input(const std::string &path, const host::String &bytes,
                                 uint64_t limit);

// The reason given for an input that changed while it was read.
inline constexpr const char *kChangedWhileRead =
    "the file ended early (it changed while it was read)";

}  // namespace qvx
