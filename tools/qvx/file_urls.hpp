// File URLs of paths, as the commands hand files to "initWithContentsOfURL(url as string)".
#pragma once

#include <string>

#include "row_calls.hpp"

namespace qvx {

// The file URL of a path: its folder made absolute and free of ".", ".." and links, the name
// kept as given (a link stays the link it is), every byte but unreserved characters and '/'
// percent-encoded; the system's reason when the folder cannot be resolved.
Outcome<std::string> file_url(const std::string &path);

}  // namespace qvx
