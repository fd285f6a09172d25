// Folder item objects: the class record, the path each one owns, and the C++ API. Paths are
// written out lexically, without asking the file system, so that an item that does not exist
// yet has the same path as it will have once it does.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "host/folder_items.hpp"
#include "internal/folder_items.hpp"
#include "internal/objects.hpp"
#include "internal/pictures.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

constexpr uint32_t kUtf8 = 0x08000100;

// Counts items that own a path, not objects of the class: from_path raises it after storing the
// path, and the destructor lowers it only when there was one.
std::atomic<std::size_t> live_count{0};

// The instance data of an item is a single pointer to a heap string that the item owns. Copying
// its bytes avoids assuming anything about the alignment or type of that storage.
std::string *path_in(REALobject item) {
  std::string *path = nullptr;
  std::memcpy(&path, instance_data(item), sizeof path);
  return path;
}

void set_path(REALobject item, std::string *path) {
  std::memcpy(instance_data(item), &path, sizeof path);
}

void destroy_folder_item(REALobject item) {
  std::string *path = path_in(item);
  // No path means from_path gave up before storing one; there is nothing to delete and the item
  // was never counted.
  if (path == nullptr) return;
  // Cleared before the delete, so the item does not keep a pointer to a freed string.
  set_path(item, nullptr);
  delete path;
  --live_count;
}

// Follows symbolic links, so the answer is about what a link points to; false also covers a
// missing target and an item that is not live.
bool stat_of(REALobject item, struct stat &info) {
  const std::string *path = folder_item_path(item);
  return path != nullptr && stat(path->c_str(), &info) == 0;
}

// Uses lstat, unlike stat_of: a link whose target is gone still exists, although it is not a
// directory.
RBBoolean item_exists(REALobject item, int32_t) {
  struct stat info;
  const std::string *path = folder_item_path(item);
  return path != nullptr && lstat(path->c_str(), &info) == 0;
}

RBBoolean item_is_directory(REALobject item, int32_t) {
  struct stat info;
  return stat_of(item, info) && S_ISDIR(info.st_mode);
}

REALstring utf8_string(std::string_view text) {
  return new_string(text.data(), text.size(), kUtf8);
}

REALstring item_native_path(REALobject item, int32_t) {
  const std::string *path = folder_item_path(item);
  return path != nullptr ? utf8_string(*path) : nullptr;
}

// Takes what follows the last slash: "/a/b.txt" gives "b.txt". For "/" nothing follows, so the
// name is an empty string rather than null.
REALstring item_name(REALobject item, int32_t) {
  const std::string *path = folder_item_path(item);
  return path != nullptr ? utf8_string(path->substr(path->rfind('/') + 1)) : nullptr;
}

#define ITEM_PROPERTY(name, type, getter)                                     \
  REALpropertyDefinition {                                                    \
    nullptr, name, type, 0, reinterpret_cast<void *>(&getter), nullptr, 0, {} \
  }
REALpropertyDefinition kProperties[] = {
    ITEM_PROPERTY("Exists", "Boolean", item_exists),
    ITEM_PROPERTY("Directory", "Boolean", item_is_directory),
    ITEM_PROPERTY("NativePath", "String", item_native_path),
    ITEM_PROPERTY("Name", "String", item_name),
};
#undef ITEM_PROPERTY

// Starts from a zeroed record, so members not set here stay null or zero. It points into
// kProperties, which has to last as long as the record is used.
REALclassDefinition folder_item_record() {
  REALclassDefinition record{};
  record.format = REAL_CLASS_FORMAT;
  record.name = "FolderItem";
  record.dataSize = sizeof(std::string *);
  // For a bundle's class register_class fills in this offset; the host's own record states it
  // itself.
  record.instanceDataOffset = REAL_INSTANCE_DATA_OFFSET;
  record.destructor = &destroy_folder_item;
  record.properties = kProperties;
  record.propertyCount = sizeof kProperties / sizeof kProperties[0];
  return record;
}

REALclassDefinition kFolderItemRecord = folder_item_record();

// The path absolute, its "." and ".." segments and empty ones written out; "/" at least.
std::string normal_path(const std::string &path) {
  std::string absolute = path;
  char directory[PATH_MAX];
  // A relative path is put after the working directory. If that cannot be had, the path stays as
  // given and is in effect read from the root, since the result always starts with a slash.
  if (!path.starts_with("/") && getcwd(directory, sizeof directory) != nullptr) {
    absolute = std::string(directory) + "/" + path;
  }
  std::vector<std::string> segments;
  // For "/a/./b/../c" the list becomes a, then a b, then a, then a c, giving "/a/c". A ".." at the
  // root has nothing to remove and is ignored. Since only the text counts, ".." after a symbolic
  // link removes the link's name and does not go to the parent of its target.
  for (std::size_t start = 0; start <= absolute.size();) {
    // At the last segment find returns npos, which min cuts to the length; start then goes one
    // past it and the loop ends.
    std::size_t end = std::min(absolute.find('/', start), absolute.size());
    std::string segment = absolute.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string &segment : segments) normal += "/" + segment;
  return normal.empty() ? "/" : normal;
}

// lstat lets a link with a missing target count as existing, in line with item_exists.
bool exists(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// stat follows links, so a link to a folder can serve as the parent of a new item.
bool is_folder(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Read once, on first use, and the same object ever after. That matters because folder_item_path
// recognises folder items by the address of their class.
const ClassInfo &folder_item_class() {
  static const ClassInfo &cls = read_host_class(kFolderItemRecord);
  return cls;
}

// The gate for pointers from outside: the object must be live and of exactly this class before its
// instance data is read as a string pointer. Otherwise a different object's data would be taken
// for a path.
const std::string *folder_item_path(const void *item) {
  ObjectHeader *header = live_header(item);
  if (header == nullptr || header->cls != &folder_item_class()) return nullptr;
  return path_in(reinterpret_cast<REALobject>(const_cast<void *>(item)));
}

}  // namespace host::detail

namespace host {

// Accepts a path that exists, or one whose parent folder does, so that a file about to be created
// can be named. An empty path, a missing parent or a failed allocation gives an empty FolderItem.
FolderItem FolderItem::from_path(const std::string &path) {
  if (path.empty()) return {};
  std::string normal = detail::normal_path(path);
  // The parent of "/a/b" is "/a". For "/a" the last slash is at 0, and the minimum length of 1
  // keeps "/" instead of an empty path.
  std::string folder = normal.substr(0, std::max<std::size_t>(normal.rfind('/'), 1));
  if (!detail::exists(normal) && !detail::is_folder(folder)) return {};
  REALobject item = detail::new_object(detail::folder_item_class());
  if (item == nullptr) return {};
  // Does not throw when memory runs out, as an exception here would leave the new object
  // unreleased.
  auto *kept = new (std::nothrow) std::string(std::move(normal));
  if (kept == nullptr) {
    detail::release_object(item, "a folder item that could not be made");
    return {};
  }
  // From here on the object owns the string, and destroy_folder_item deletes it.
  detail::set_path(item, kept);
  ++detail::live_count;
  return adopt(reinterpret_cast<REALfolderItem>(item));
}

// An empty text stands for an empty or dead item; a real path has at least "/".
std::string FolderItem::path() const {
  const std::string *kept = detail::folder_item_path(get());
  return kept != nullptr ? *kept : "";
}

// Returns a copy, so the result stays valid after the item is gone, unlike the pointer that
// detail::folder_item_path gives.
std::optional<std::string> folder_item_path(REALfolderItem item) {
  const std::string *kept = detail::folder_item_path(item);
  if (kept == nullptr) return std::nullopt;
  return *kept;
}

std::size_t live_folder_items() { return detail::live_count; }

}  // namespace host
