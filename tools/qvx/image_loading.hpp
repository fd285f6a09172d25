// Loading an image into a new NSImageQVX object the way a host program does: the bytes of an
// image file handed to "initWithData(data as string) as boolean".
#pragma once

#include <string_view>

#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

// The object holding the image decoded from these bytes (the host string is handed to the
// plug-in as it is, not copied); when the plug-in answers false, AppKit's reason
// ("not an image" when it gives none); the exception's Message when it raises one; "the file
// was truncated while it was read" when the bytes are a mapped file cut shorter meanwhile.
Outcome<host::Object> load_image(const host::String &bytes);

}  // namespace qvx
