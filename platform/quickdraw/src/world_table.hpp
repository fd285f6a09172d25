// The live worlds: every world and pixel map handle this library handed out, so that a
// pointer it did not hand out is recognised before anything reads through it. One mutex
// guards the table and each world's fields; pixels are not guarded (their users own them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "QuickDraw/QuickDraw.h"

struct OpaqueGrafPtr {
  PixMap pixmap;
  PixMapPtr master = nullptr;  // the pixel map handle points at this word
  int locks = 0;               // LockPixels not yet undone
};

namespace qd::detail {

std::mutex &table_mutex();
// With table_mutex held: the live world, or nil.
OpaqueGrafPtr *world_locked(GWorldPtr world);
OpaqueGrafPtr *world_of_pixmap_locked(PixMapHandle pixmap);
// With table_mutex held: enters a new world, or takes a disposed one out.
void enter_locked(OpaqueGrafPtr *world);
void remove_locked(OpaqueGrafPtr *world);
std::size_t live_count_locked();

inline std::int32_t width_of(const PixMap &pm) { return pm.bounds.right - pm.bounds.left; }
inline std::int32_t height_of(const PixMap &pm) { return pm.bounds.bottom - pm.bounds.top; }
inline std::int32_t row_bytes_of(const PixMap &pm) {
  return static_cast<std::int32_t>(pm.rowBytes & ~kPixMapRowBytesFlags);
}

}  // namespace qd::detail
