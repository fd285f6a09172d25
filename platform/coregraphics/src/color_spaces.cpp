// Colour spaces: only device RGB, one record per creation, reference counted.
#include <new>

#include "fault/fault.h"
#include "live_objects.hpp"

extern "C" CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
  if (qvx_fault_hit("cg.colorspace")) return nullptr;
  auto *space = new (std::nothrow) CGColorSpace;
  if (space == nullptr) return nullptr;
  // The record is allocated before the lock is taken; only its entry in the table needs guarding.
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  cg::detail::live_spaces_locked().insert(space);
  return space;
}

extern "C" CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  if (space == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  CGColorSpace *live = cg::detail::space_locked(space);
  if (live == nullptr) {
    cg::detail::warn_invalid("CGColorSpaceRetain", "colour space", space);
    return nullptr;
  }
  ++live->references;
  return live;
}

// The record goes when the count reaches zero, which may be after its creator lets go: creation
// gives 1, a context makes it 2, the creator's release leaves 1, and the context's last release
// brings it to 0. Erasing under the lock comes before deletion, so no lookup can return a freed
// record.
extern "C" void CGColorSpaceRelease(CGColorSpaceRef space) {
  if (space == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
    CGColorSpace *live = cg::detail::space_locked(space);
    if (live == nullptr)
      return cg::detail::warn_invalid("CGColorSpaceRelease", "colour space", space);
    if (--live->references > 0) return;
    cg::detail::live_spaces_locked().erase(space);
  }
  delete space;
}
