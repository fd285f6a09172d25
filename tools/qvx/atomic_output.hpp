// Writing a command's output file so that a failure never leaves part of one: the bytes go to
// a temporary file in the target's own folder, which is renamed over the target only once it
// is complete. "-" stands for standard output.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The system's reason when the file cannot be written, else empty. On failure the target is
// untouched and the temporary file removed.
std::string write_output(const std::string &path, std::string_view bytes);
// Why a file could not be made at `path` (its folder missing, not a folder, not writable),
// checked before any work is done; empty when it can, and always for "-".
std::string check_output_folder(const std::string &path);
// The same for a folder that is to hold outputs.
std::string check_folder(const std::string &folder);

}  // namespace qvx
