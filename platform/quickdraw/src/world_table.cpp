// The table of live worlds, keyed by the world and by its pixel map handle.
#include "world_table.hpp"

#include <unordered_map>

namespace qd::detail {
namespace {

std::unordered_map<const void *, OpaqueGrafPtr *> &worlds() {
  static auto *table = new std::unordered_map<const void *, OpaqueGrafPtr *>;
  return *table;
}

std::unordered_map<const void *, OpaqueGrafPtr *> &pixmaps() {
  static auto *table = new std::unordered_map<const void *, OpaqueGrafPtr *>;
  return *table;
}

OpaqueGrafPtr *find(std::unordered_map<const void *, OpaqueGrafPtr *> &table, const void *key) {
  auto found = table.find(key);
  return found == table.end() ? nullptr : found->second;
}

}  // namespace

// Never destroyed, so that worlds disposed of from static destructors still find the table.
std::mutex &table_mutex() {
  static auto *mutex = new std::mutex;
  return *mutex;
}

OpaqueGrafPtr *world_locked(GWorldPtr world) { return find(worlds(), world); }

OpaqueGrafPtr *world_of_pixmap_locked(PixMapHandle pixmap) { return find(pixmaps(), pixmap); }

void enter_locked(OpaqueGrafPtr *world) {
  worlds().emplace(world, world);
  pixmaps().emplace(&world->master, world);
}

void remove_locked(OpaqueGrafPtr *world) {
  worlds().erase(world);
  pixmaps().erase(&world->master);
}

std::size_t live_count_locked() { return worlds().size(); }

}  // namespace qd::detail
