// The host's folder items: the class "FolderItem" (a host class, kept out of the table bundles
// register into), whose one word of instance data owns the item's path, and the entries that
// give bundles FSRefs and FSSpecs of them.
#pragma once

#include <string>
#include <vector>

#include "host/class_info.hpp"
#include "rb/plugin_abi.h"

namespace host::detail {

const ClassInfo &folder_item_class();
// The path of a live folder item, or nil.
const std::string *folder_item_path(const void *item);

// The folder item entry of that name, or nil; served beside the resolver's own table.
void *folder_item_entry(const char *name);
std::vector<std::string> folder_item_entry_names();

}  // namespace host::detail

namespace host::entries {

RBBoolean REALFSRefFromFolderItem(REALfolderItem item, void *fsref, void *hfs_name_or_nil);
RBBoolean REALFSSpecFromFolderItem(void *fsspec, REALfolderItem item);

}  // namespace host::entries
