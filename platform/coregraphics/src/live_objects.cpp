/*
 * Keeps the process-wide sets of live colour spaces and contexts, with the one mutex that guards
 * them. Creation inserts an address and the last release erases it; in between, calls turn a
 * caller's reference into a record through the lookups here. The functions ending in `_locked` do
 * not lock, so their callers must hold the mutex, while the two counting functions take it
 * themselves.
 */
#include "live_objects.hpp"

#include <cstdio>

#include "CoreGraphics/ContextSurface.hpp"

namespace cg::detail {

// The tables are never destroyed, so that releases from static destructors still find them.
std::mutex &objects_mutex() {
  static auto *mutex = new std::mutex;
  return *mutex;
}

std::unordered_set<const void *> &live_spaces_locked() {
  static auto *table = new std::unordered_set<const void *>;
  return *table;
}

std::unordered_set<const void *> &live_contexts_locked() {
  static auto *table = new std::unordered_set<const void *>;
  return *table;
}

CGColorSpace *space_locked(const void *space) {
  // Only the address is compared, so nothing is read through `space` until it is known to be
  // listed.
  if (live_spaces_locked().count(space) == 0) return nullptr;
  return static_cast<CGColorSpace *>(const_cast<void *>(space));
}

CGContext *context_locked(const void *context) {
  if (live_contexts_locked().count(context) == 0) return nullptr;
  return static_cast<CGContext *>(const_cast<void *>(context));
}

void warn_invalid(const char *call, const char *what, const void *object) {
  std::fprintf(stderr, "cg: %s: invalid %s %p, ignored\n", call, what, object);
}

}  // namespace cg::detail

namespace cg {

std::size_t live_contexts() {
  std::lock_guard<std::mutex> hold(detail::objects_mutex());
  return detail::live_contexts_locked().size();
}

std::size_t live_color_spaces() {
  std::lock_guard<std::mutex> hold(detail::objects_mutex());
  return detail::live_spaces_locked().size();
}

}  // namespace cg
