// FSSpecs: a folder's node ID and a Mac Roman name, made from paths or from a folder and a
// name, and turned into FSRefs. An FSSpec may name an item that does not exist yet.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "CoreServices/FilePaths.hpp"
#include "file_names.hpp"
#include "file_table.hpp"

namespace {

using cs::detail::join_path;

bool IsFolder(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FillSpec(FSSpec *spec, SInt32 folder_id, const unsigned char *name) {
  std::memset(spec, 0, sizeof *spec);
  spec->vRefNum = kQVXVolumeRefNum;
  spec->parID = folder_id;
  std::memcpy(spec->name, name, name[0] + 1u);
}

// The path of a folder's node ID on the one volume.
OSErr FolderOf(SInt16 vRefNum, SInt32 folder_id, std::string &folder) {
  if (vRefNum != kQVXVolumeRefNum && vRefNum != 0) return nsvErr;
  std::optional<uint32_t> key = cs::detail::key_of_node_id(folder_id);
  std::optional<std::string> path = key ? cs::detail::path_of_key(*key) : std::nullopt;
  if (!path || !IsFolder(*path)) return dirNFErr;
  folder = *path;
  return noErr;
}

// A leaf name as UTF-8: one POSIX name, not "." or "..".
OSErr LeafOf(const unsigned char *name, std::string &leaf) {
  std::optional<std::string> utf8 = cs::detail::utf8_of_name(name);
  if (!utf8 || utf8->empty() || *utf8 == "." || *utf8 == "..") return bdNamErr;
  if (utf8->find_first_of(":/") != std::string::npos ||
      utf8->size() != std::strlen(utf8->c_str())) {
    return bdNamErr;
  }
  leaf = *utf8;
  return noErr;
}

// The path that a folder and a name stand for: noErr when it exists, fnfErr when it does not,
// or the error that keeps it from being named. An empty name is the folder itself, and the
// empty name in fsRtParID is "/".
OSErr PathOfName(SInt16 vRefNum, SInt32 folder_id, ConstStr255Param name, std::string &path) {
  bool unnamed = name == nullptr || name[0] == 0;
  if (unnamed && folder_id == fsRtParID) {
    path.assign(1, '/');
    if (vRefNum != kQVXVolumeRefNum && vRefNum != 0) return nsvErr;
    return noErr;
  }
  std::string folder;
  OSErr error = FolderOf(vRefNum, folder_id, folder);
  if (error != noErr || unnamed) {
    path = folder;
    return error;
  }
  std::string leaf;
  if ((error = LeafOf(name, leaf)) != noErr) return error;
  std::optional<std::string> entry = cs::detail::find_entry(folder, leaf);
  path = join_path(folder, entry ? *entry : leaf);
  if (!entry) return fnfErr;
  return noErr;
}

std::string AbsoluteOf(std::string_view path) {
  std::string absolute(path);
  if (!absolute.starts_with("/")) {
    char directory[PATH_MAX];
    absolute = join_path(getcwd(directory, sizeof directory) ? directory : "/", path);
  }
  while (absolute.size() > 1 && absolute.ends_with("/")) absolute.pop_back();
  return absolute;
}

}  // namespace

namespace cs {

OSErr fsspec_from_path(std::string_view path, FSSpec *spec) {
  if (spec == nullptr || path.empty()) return paramErr;
  std::string absolute = AbsoluteOf(path);
  std::string_view leaf = detail::leaf_of(absolute);
  if (absolute == "/") {
    const unsigned char kNoName[1] = {0};
    FillSpec(spec, fsRtParID, kNoName);
    return noErr;
  }
  if (leaf == "." || leaf == "..") {  // the folder it names, by its own name
    std::string resolved;
    OSErr error = detail::resolve_path(absolute.c_str(), resolved);
    return error != noErr ? error : fsspec_from_path(resolved, spec);
  }
  std::string folder;
  if (detail::resolve_path(detail::parent_of(absolute).c_str(), folder) != noErr ||
      !IsFolder(folder)) {
    return dirNFErr;
  }
  std::optional<uint32_t> key = detail::enter_path(folder);
  if (!key) return memFullErr;
  std::optional<std::string> entry = detail::find_entry(folder, std::string(leaf));
  Str63 name;
  if (!detail::mac_roman_name(entry ? *entry : leaf, name)) return bdNamErr;
  FillSpec(spec, detail::node_id_of_key(*key), name);
  if (!entry) return fnfErr;
  return noErr;
}

}  // namespace cs

extern "C" OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName,
                              FSSpec *spec) {
  if (spec == nullptr) return paramErr;
  std::string path;
  OSErr error = PathOfName(vRefNum, dirID, fileName, path);
  if (error != noErr && error != fnfErr) return error;
  if (fileName == nullptr || fileName[0] == 0) return cs::fsspec_from_path(path, spec);
  FillSpec(spec, dirID, fileName);
  return error;
}

extern "C" OSErr FSpMakeFSRef(const FSSpec *source, FSRef *newRef) {
  if (source == nullptr || newRef == nullptr) return paramErr;
  std::string path;
  OSErr error = PathOfName(source->vRefNum, source->parID, source->name, path);
  if (error != noErr) return error;
  return static_cast<OSErr>(
      FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), newRef, nullptr));
}
