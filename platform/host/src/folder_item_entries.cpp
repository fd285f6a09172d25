// The folder item entries: FSRefs and FSSpecs of folder items, through Core Services, whose
// table maps them to paths. Out records are written only once everything has been had.
#include <array>
#include <cstring>

#include "CoreServices/FilePaths.hpp"
#include "internal/diagnostics.hpp"
#include "internal/folder_items.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

constexpr uint32_t kUtf8 = 0x08000100, kUtf16 = 0x0100;

// Null is an ordinary "no item" and yields null quietly; only a non-null pointer that is not a
// live folder item is worth a warning. The string returned belongs to the item and lasts only as
// long as it does.
const std::string *entry_item(REALfolderItem item, const char *entry) {
  const std::string *path = folder_item_path(item);
  if (path == nullptr && item != nullptr) {
    warn(std::string(entry) + " of " + address_text(item) +
         ", which is not a live folder item: false");
  }
  return path;
}

// The file system's bytes of a name as UTF-8, in UTF-16 as they come.
bool unicode_name(std::string_view leaf, HFSUniStr255 &name) {
  std::optional<std::string> units = convert_encoding(leaf, kUtf8, kUtf16);
  // HFSUniStr255 has room for 255 UTF-16 units, and the limit counts units, not characters: 128
  // characters outside the basic plane need 256 units and are refused.
  if (!units || units->size() / sizeof(UniChar) > 255) return false;
  name.length = static_cast<UInt16>(units->size() / sizeof(UniChar));
  std::memcpy(name.unicode, units->data(), units->size());
  return true;
}

bool fsref_of(const std::string &path, FSRef &ref) {
  return FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr) == noErr;
}

struct Entry {
  const char *name;
  void *function;
};

// The text and the function both come from the one macro argument, so a name in the table cannot
// drift from the function it stands for.
#define FOLDER_ITEM_ENTRY(name) \
  Entry { #name, reinterpret_cast < void *>(&entries::name) }
const std::array<Entry, 2> kFolderItemEntries{{
    FOLDER_ITEM_ENTRY(REALFSRefFromFolderItem),
    FOLDER_ITEM_ENTRY(REALFSSpecFromFolderItem),
}};
#undef FOLDER_ITEM_ENTRY

}  // namespace

// Names must match exactly, case included; null tells the caller that the entry is not one of
// these.
void *folder_item_entry(const char *name) {
  for (const Entry &entry : kFolderItemEntries) {
    if (std::strcmp(entry.name, name) == 0) return entry.function;
  }
  return nullptr;
}

// Reads the same table as the lookup, so each name listed here can also be found there.
std::vector<std::string> folder_item_entry_names() {
  std::vector<std::string> names;
  for (const Entry &entry : kFolderItemEntries) names.emplace_back(entry.name);
  return names;
}

}  // namespace host::detail

namespace host::entries {

// Works in two ways. Without a name buffer the FSRef is that of the item itself. With one, the
// FSRef is that of the parent folder and the buffer receives the last segment, so the item itself
// is not looked up and need not exist.
RBBoolean REALFSRefFromFolderItem(REALfolderItem item, void *fsref, void *hfs_name_or_nil) {
  const std::string *path = detail::entry_item(item, "REALFSRefFromFolderItem");
  if (path == nullptr || fsref == nullptr) return false;
  // Filled locally first, so the caller's record stays untouched when a later step fails.
  FSRef ref;
  if (hfs_name_or_nil == nullptr) {
    if (!detail::fsref_of(*path, ref)) return false;
    std::memcpy(fsref, &ref, sizeof ref);
    return true;
  }
  std::size_t slash = path->rfind('/');
  // The root has neither a parent nor a last segment, so it cannot be given in this form.
  if (*path == "/" || slash == std::string::npos) return false;
  HFSUniStr255 name;
  // For "/a/b" the last slash is at 2, giving folder "/a" and name "b". For "/a" it is at 0, where
  // the substring would be empty, so "/" is put in its place.
  if (!detail::fsref_of(slash == 0 ? "/" : path->substr(0, slash), ref) ||
      !detail::unicode_name(std::string_view(*path).substr(slash + 1), name)) {
    return false;
  }
  std::memcpy(fsref, &ref, sizeof ref);
  std::memcpy(hfs_name_or_nil, &name, sizeof name);
  return true;
}

RBBoolean REALFSSpecFromFolderItem(void *fsspec, REALfolderItem item) {
  const std::string *path = detail::entry_item(item, "REALFSSpecFromFolderItem");
  if (path == nullptr || fsspec == nullptr) return false;
  FSSpec spec;
  OSErr error = cs::fsspec_from_path(*path, &spec);
  // fnfErr counts as success: an item that does not exist yet still gets its spec. Other errors
  // leave the caller's record as it was.
  if (error != noErr && error != fnfErr) return false;
  std::memcpy(fsspec, &spec, sizeof spec);
  return true;
}

}  // namespace host::entries
