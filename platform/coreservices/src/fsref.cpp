// FSRefs: made from paths, turned back into paths, compared.
#include <sys/stat.h>

#include <cstring>

#include "CoreServices/FilePaths.hpp"
#include "file_names.hpp"
#include "file_table.hpp"

namespace {

// The FSRef of an existing item at a resolved path.
OSStatus FillRef(const std::string &path, FSRef *ref, Boolean *isDirectory) {
  struct stat info;
  // Checked before the path is entered, so that a missing item takes no room in a table that never
  // shrinks.
  if (stat(path.c_str(), &info) != 0) return fnfErr;
  std::optional<uint32_t> key = cs::detail::enter_path(path);
  if (!key) return memFullErr;
  cs::detail::fill_fsref(*key, ref);
  if (isDirectory != nullptr) *isDirectory = S_ISDIR(info.st_mode);
  return noErr;
}

}  // namespace

namespace cs {

bool path_of_fsref(const FSRef *ref, std::string &path) {
  std::optional<uint32_t> key = detail::key_of_fsref(ref);
  if (!key) return false;
  // key_of_fsref has checked that the table holds this key, and paths never leave it, so the
  // optional has a value.
  path = *detail::path_of_key(*key);
  return true;
}

std::size_t file_table_size() { return detail::table_size(); }

}  // namespace cs

extern "C" OSStatus FSPathMakeRef(const UInt8 *path, FSRef *ref, Boolean *isDirectory) {
  if (path == nullptr || ref == nullptr || path[0] == '\0') return paramErr;
  std::string resolved;
  OSErr error = cs::detail::resolve_path(reinterpret_cast<const char *>(path), resolved);
  if (error != noErr) return error;
  return FillRef(resolved, ref, isDirectory);
}

extern "C" OSStatus FSRefMakePath(const FSRef *ref, UInt8 *path, UInt32 maxPathSize) {
  std::string found;
  if (path == nullptr || !cs::path_of_fsref(ref, found)) return paramErr;
  struct stat info;
  // The item may have been removed since the FSRef was made; the table keeps its path regardless.
  if (lstat(found.c_str(), &info) != 0) return fnfErr;
  // The terminating NUL counts: "/tmp" needs a maxPathSize of at least 5.
  if (found.size() + 1 > maxPathSize) return pathTooLongErr;
  std::memcpy(path, found.c_str(), found.size() + 1);
  return noErr;
}

extern "C" OSErr FSCompareFSRefs(const FSRef *ref1, const FSRef *ref2) {
  std::optional<uint32_t> a = cs::detail::key_of_fsref(ref1);
  std::optional<uint32_t> b = cs::detail::key_of_fsref(ref2);
  if (!a || !b) return paramErr;
  // The table enters each path once, so the keys differ exactly when the resolved paths do; two
  // hard links to one file therefore compare as different.
  if (*a != *b) return errFSRefsDifferent;
  return noErr;
}
