// The process-wide table of paths behind FSRefs and FSSpecs. A path's key is its index; it is
// entered once and never leaves, so a key stays valid for the life of the process. An FSRef
// holds a mark, the key and the key's check value, which is derived from a secret chosen when
// the process starts, so that bytes this library did not write are told apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CoreServices/Files.h"

namespace cs::detail {

// The key of an absolute, resolved path, entering it when new; nil when the table cannot grow
// (fault site "cs.file.table").
std::optional<uint32_t> enter_path(const std::string &path);
// The path of a key; nil for a key never handed out.
std::optional<std::string> path_of_key(uint32_t key);
std::size_t table_size();

// FSRefs of keys, and keys of FSRefs (nil for bytes this library did not write).
void fill_fsref(uint32_t key, FSRef *ref);
std::optional<uint32_t> key_of_fsref(const FSRef *ref);

// A folder's node ID is its key plus 2, so that "/" (key 0) is fsRtDirID.
inline int32_t node_id_of_key(uint32_t key) { return static_cast<int32_t>(key) + fsRtDirID; }
inline std::optional<uint32_t> key_of_node_id(int32_t id) {
  if (id < fsRtDirID) return std::nullopt;
  return static_cast<uint32_t>(id - fsRtDirID);
}

}  // namespace cs::detail
