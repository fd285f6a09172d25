// The bracket around the work the image commands do for one file: its own autorelease pool,
// as a host application's event loop gives each event one, so that what the plug-in leaves to
// the innermost pool goes with the file; and a C++ exception that the work lets out (a row
// the host cannot call, text it cannot convert) ends that file's work only.
#pragma once

#include <functional>
#include <string>

namespace qvx {

// The work's failure reason, or empty when it succeeded.
std::string run_in_image_scope(const std::function<std::string()> &work);

}  // namespace qvx
