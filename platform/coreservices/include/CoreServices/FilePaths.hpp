// The POSIX side of the File Manager's references, for C++ code of the system (the host's
// folder items, AppKit's icons): FSSpecs made from paths, the paths of FSRefs, and the size of
// the process-wide table behind both (CoreServices/Files.h says how they map).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CoreServices/Files.h"

namespace cs {

// The FSSpec of the item at path (absolute or taken from the current directory): its folder's
// node ID and its name. noErr when the item exists, fnfErr when only its folder does (the FSSpec
// is filled in then too), dirNFErr when the folder does not exist, bdNamErr when the name has
// no Mac Roman form or is longer than 63 bytes, memFullErr when the table cannot grow. The
// FSSpec of "/" is {kQVXVolumeRefNum, fsRtParID, ""}.
OSErr fsspec_from_path(std::string_view path, FSSpec *spec);

// The path an FSRef stands for, whether the item still exists or not; false for an FSRef that
// this library did not make.
bool path_of_fsref(const FSRef *ref, std::string &path);

// Paths entered in the table so far ("/" is always there).
std::size_t file_table_size();

}  // namespace cs
