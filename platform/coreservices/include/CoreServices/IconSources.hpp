// What an IconRef is the icon of, for the code that draws icons (AppKit) and for tests: the
// entries of the Icon Services table (CoreServices/IconsCore.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "CoreServices/IconsCore.h"

namespace cs {

struct IconSource {
  enum class Kind { File, Folder, Type };
  Kind kind = Kind::File;
  std::string path = {};  // File and Folder: the item's resolved path
  OSType creator = 0;     // Type: as asked for (0 when not given)
  OSType type = 0;
  std::string extension = {};  // Type: UTF-8, "" when not given
  std::string mime_type = {};  // Type: UTF-8, "" when not given
};

// The source of an IconRef the table holds; nil for any other value.
std::optional<IconSource> icon_source(IconRef icon);
// The path of a file's or folder's icon into *path (unless nil); false for a type's icon and
// for a value the table does not hold.
bool icon_path(IconRef icon, std::string *path);
// IconRefs in the table now.
std::size_t live_icon_refs();

}  // namespace cs
