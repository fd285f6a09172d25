// The pixel map accessors. Each looks the handle up first, so a stale or made-up handle gives
// the neutral answer instead of a read through it.
#include "QuickDraw/WorldPixels.hpp"
#include "fault/fault.h"
#include "world_table.hpp"

namespace {

// The live world of a pixel map handle, read under the table lock.
template <class R, class Read>
R read_pixmap(PixMapHandle pm, R neutral, Read read) {
  std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
  OpaqueGrafPtr *world = qd::detail::world_of_pixmap_locked(pm);
  return world == nullptr ? neutral : read(*world);
}

}  // namespace

extern "C" short GetPixDepth(PixMapHandle pm) {
  return read_pixmap<short>(pm, 0, [](OpaqueGrafPtr &w) { return w.pixmap.pixelSize; });
}

extern "C" Boolean LockPixels(PixMapHandle pm) {
  return read_pixmap<Boolean>(pm, false, [](OpaqueGrafPtr &w) -> Boolean {
    if (qvx_fault_hit("qd.lockpixels")) return false;
    ++w.locks;
    return true;
  });
}

extern "C" void UnlockPixels(PixMapHandle pm) {
  read_pixmap<int>(pm, 0, [](OpaqueGrafPtr &w) {
    if (w.locks > 0) --w.locks;
    return 0;
  });
}

extern "C" long GetPixRowBytes(PixMapHandle pm) {
  return read_pixmap<long>(pm, 0,
                           [](OpaqueGrafPtr &w) { return qd::detail::row_bytes_of(w.pixmap); });
}

extern "C" Ptr GetPixBaseAddr(PixMapHandle pm) {
  return read_pixmap<Ptr>(pm, nullptr, [](OpaqueGrafPtr &w) { return w.pixmap.baseAddr; });
}

namespace qd {

int lock_depth(PixMapHandle pixmap) {
  return read_pixmap<int>(pixmap, -1, [](OpaqueGrafPtr &w) { return w.locks; });
}

}  // namespace qd
