// The table is never destroyed, so that code running from static destructors still finds it.
#include "file_table.hpp"

#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "fault/fault.h"

namespace cs::detail {
namespace {

constexpr uint32_t kFSRefMark = 0x66585651;  // "QVXf" in memory

// paths leads from key to path and keys from path to key, so both grow together under lock. The
// secret is set before the table is shared and does not change afterwards, which is why CheckOf
// reads it without the lock.
struct Table {
  std::mutex lock;
  std::vector<std::string> paths;
  std::unordered_map<std::string, uint32_t> keys;
  uint32_t secret;
};

Table *NewTable() {
  auto *table = new Table;
  table->secret = std::random_device{}();
  table->paths.push_back("/");
  table->keys.emplace("/", 0);
  return table;
}

Table &TheTable() {
  static Table *table = NewTable();
  return *table;
}

uint32_t CheckOf(uint32_t key) {
  uint32_t x = (key ^ TheTable().secret) * 0x9E3779B1u;  // a multiplicative hash of the key
  return x ^ (x >> 15);
}

struct FSRefWords {
  uint32_t mark, key, check;
};

}  // namespace

std::optional<uint32_t> enter_path(const std::string &path) {
  Table &table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.keys.find(path);
  // A known path is answered before the fault site, so only entering a new one can fail.
  if (found != table.keys.end()) return found->second;
  if (qvx_fault_hit("cs.file.table")) return std::nullopt;
  // The index that push_back is about to fill: 1 for the first path after "/".
  auto key = static_cast<uint32_t>(table.paths.size());
  table.paths.push_back(path);
  table.keys.emplace(path, key);
  return key;
}

std::optional<std::string> path_of_key(uint32_t key) {
  Table &table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (key >= table.paths.size()) return std::nullopt;
  // The copy is made under the lock, since a growing vector may move its strings.
  return table.paths[key];
}

std::size_t table_size() {
  Table &table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.paths.size();
}

void fill_fsref(uint32_t key, FSRef *ref) {
  // The zeroed tail matters: key_of_fsref refuses an FSRef with a non-zero byte after the three
  // words.
  std::memset(ref, 0, sizeof *ref);
  const FSRefWords words{kFSRefMark, key, CheckOf(key)};
  std::memcpy(ref->hidden, &words, sizeof words);
}

std::optional<uint32_t> key_of_fsref(const FSRef *ref) {
  if (ref == nullptr) return std::nullopt;
  FSRefWords words;
  std::memcpy(&words, ref->hidden, sizeof words);
  if (words.mark != kFSRefMark || words.check != CheckOf(words.key)) return std::nullopt;
  for (std::size_t i = sizeof words; i < sizeof ref->hidden; ++i) {
    if (ref->hidden[i] != 0) return std::nullopt;
  }
  // path_of_key takes the table's lock itself, so this function must not be called with it held.
  if (!path_of_key(words.key)) return std::nullopt;
  return words.key;
}

}  // namespace cs::detail
