// Paths and names between the POSIX file system and the File Manager: resolving paths, joining
// a folder and a name, and the Mac Roman names of FSSpecs, composed (Unicode Form C) as Mac
// Roman text is, with the folder entry that such a name stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "MacTypes.h"

namespace cs::detail {

// The absolute path with symbolic links followed (realpath), or the File Manager error:
// fnfErr for no such item, bdNamErr for a path too long, ioErr for anything else.
OSErr resolve_path(const char *path, std::string &resolved);
// folder + "/" + name, without doubling the slash of "/".
std::string join_path(const std::string &folder, std::string_view name);
// The folder and the last name of an absolute path without a trailing slash ("/" has none).
std::string parent_of(const std::string &path);
std::string_view leaf_of(const std::string &path);

// The Pascal string of a UTF-8 name in Mac Roman, composed first; false when the name is not
// UTF-8, has no Mac Roman form, or takes more than 63 bytes.
bool mac_roman_name(std::string_view utf8, Str63 out);
// The UTF-8 of a Pascal name in Mac Roman; nil for one longer than 63 bytes.
std::optional<std::string> utf8_of_name(const unsigned char *pascal);
// The name of the entry of folder that name stands for: name itself when it exists, else the
// entry whose name composes to the same text; nil when there is none.
std::optional<std::string> find_entry(const std::string &folder, const std::string &name);

}  // namespace cs::detail
