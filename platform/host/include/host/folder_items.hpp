// Host folder items for C++ code (tests, host programs): making one for a path, reading its
// path back, owned references and counts.
//
// Folder items as bundles see them:
// - A folder item is a host object of the class "FolderItem" (counted with the host objects,
//   and by live_folder_items()) that stands for a POSIX path: an existing file or folder, or an
//   item that does not exist yet in a folder that does. The path is kept absolute (taken from
//   the current directory), with ".", "..", repeated and trailing slashes written out; links
//   are not followed, so an item is the path it was made for. Host code reads the properties
//   "Exists" and "Directory" (Boolean, asked of the file system each time), "NativePath" and
//   "Name" (String, UTF-8). Bundles cannot make folder items with PluginNewInstance.
// - REALFSRefFromFolderItem(item, fsref, nil): true and the item's FSRef when it exists.
//   REALFSRefFromFolderItem(item, fsref, name): true, the FSRef of the item's folder and the
//   item's name, also for an item that does not exist yet. The name is the file system's
//   bytes read as UTF-8, in UTF-16 as they come (a name stored precomposed stays precomposed);
//   false when they are not UTF-8 or take more than 255 units. "/" has no folder: false.
// - REALFSSpecFromFolderItem(fsspec, item): true and the FSSpec naming the item (its folder's
//   ID and its Mac Roman name, CoreServices/Files.h), also for an item that does not exist
//   yet; false when the name has no FSSpec form (not Mac Roman, over 63 bytes).
// - A folder item the host did not make (a nil, a made-up address, another class's object) is
//   refused: false, with a warning for anything but nil. Out records are written only on
//   success.
//
// Fault sites: "host.object.alloc" (making a folder item), and those of Core Services.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "host/export.hpp"
#include "host/handles.hpp"
#include "rb/plugin_abi.h"

namespace host {

// An owned reference to a folder item, as host::Object is to an object.
class FolderItem {
 public:
  FolderItem() = default;
  // A new folder item of path; nil when the path is empty, neither the item nor its folder
  // exists, or the object cannot be made.
  HOST_API static FolderItem from_path(const std::string &path);
  static FolderItem adopt(REALfolderItem item) {
    return FolderItem(Object::adopt(as_object(item)));
  }
  static FolderItem retain(REALfolderItem item) {
    return FolderItem(Object::retain(as_object(item)));
  }

  REALfolderItem get() const { return reinterpret_cast<REALfolderItem>(object_.get()); }
  REALfolderItem release() { return reinterpret_cast<REALfolderItem>(object_.release()); }
  explicit operator bool() const { return static_cast<bool>(object_); }
  int32_t references() const { return object_.references(); }
  // The item's path as kept ("" for nil).
  HOST_API std::string path() const;

 private:
  static REALobject as_object(REALfolderItem item) { return reinterpret_cast<REALobject>(item); }
  explicit FolderItem(Object object) : object_(std::move(object)) {}
  Object object_;
};

// The path of a live folder item; nil for anything else.
HOST_API std::optional<std::string> folder_item_path(REALfolderItem item);
// Folder items alive.
HOST_API std::size_t live_folder_items();

}  // namespace host
