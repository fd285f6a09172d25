// Making and disposing of worlds. A world is one allocation for its record and another for
// its pixels; the pixel map handle points into the record, so it lives exactly as long.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "QuickDraw/WorldPixels.hpp"
#include "fault/fault.h"
#include "imaging/bitmap.hpp"
#include "world_table.hpp"

namespace {

// One depth's pixel map values. Depth 32 has 4 bytes per pixel but 3 components, since the alpha
// byte is not counted as colour.
struct DepthFormat {
  short depth;
  short bytes_per_pixel;
  short cmp_count;
  short cmp_size;
  OSType format;
};

constexpr DepthFormat kFormats[] = {
    {32, 4, 3, 8, k32ARGBPixelFormat},
    {16, 2, 3, 5, k16BE555PixelFormat},
    {8, 1, 1, 8, k8IndexedGrayPixelFormat},
};

// The deepest screen's depth, which depth 0 asks for.
constexpr short kScreenDepth = 32;

const DepthFormat *format_of(short depth) {
  // Zero is replaced before the search, so the world reports its real depth, 32, and not 0.
  if (depth == 0) depth = kScreenDepth;
  for (const DepthFormat &format : kFormats) {
    if (format.depth == depth) return &format;
  }
  return nullptr;
}

// Rows rounded up to 16 bytes with at least 16 to spare: real padding, so that code which
// takes row bytes for width × bytes per pixel goes wrong at once.
std::int64_t padded_row_bytes(std::int32_t width, const DepthFormat &format) {
  std::int64_t packed = std::int64_t(width) * format.bytes_per_pixel;
  // Width 100 at depth 32 packs into 400 bytes and gives 431 / 16 * 16 = 416, exactly 16 spare;
  // width 101 packs into 404 and gives 432.
  return (packed + 16 + 15) / 16 * 16;
}

// Answers null for a refused size, a fault or a failed allocation; NewGWorld reports each of these
// as memFullErr. The world is not in the table yet, so its fields can be filled in without the
// lock.
OpaqueGrafPtr *allocate_world(const Rect &bounds, const DepthFormat &format) {
  std::int32_t width = bounds.right - bounds.left;
  std::int32_t height = bounds.bottom - bounds.top;
  // The size is tested first, so the fault site is not consulted for a size that is refused
  // anyway.
  if (!imaging::dimensions_allowed(width, height) || qvx_fault_hit("qd.gworld")) return nullptr;
  std::int64_t row_bytes = padded_row_bytes(width, format);
  // calloc supplies the zeroed pixels that a new world promises, and DisposeGWorld must release
  // them with free.
  void *pixels = std::calloc(std::size_t(row_bytes) * std::size_t(height), 1);
  if (pixels == nullptr) return nullptr;
  auto *world = new (std::nothrow) OpaqueGrafPtr;
  if (world == nullptr) {
    std::free(pixels);
    return nullptr;
  }
  PixMap &pm = world->pixmap;
  pm.baseAddr = static_cast<Ptr>(pixels);
  // Bounds are shorts, so a row is at most about 262,000 bytes and cannot reach the two flag bits
  // that row_bytes_of masks off.
  pm.rowBytes = static_cast<UInt32>(row_bytes) | kPixMapFlag;
  pm.bounds = bounds;
  pm.pixelSize = format.depth;
  pm.cmpCount = format.cmp_count;
  pm.cmpSize = format.cmp_size;
  pm.pixelFormat = format.format;
  // The handle is the address of master, which points back into the same record, so the record
  // must not be copied or moved once this is set.
  world->master = &world->pixmap;
  return world;
}

}  // namespace

extern "C" QDErr NewGWorld(GWorldPtr *offscreenGWorld, short pixelDepth, const Rect *boundsRect,
                           CTabHandle, GDHandle, GWorldFlags) {
  if (offscreenGWorld == nullptr) return paramErr;
  *offscreenGWorld = nullptr;
  // The caller's pointer is already nil here, so each error return below leaves it nil.
  if (boundsRect == nullptr || boundsRect->bottom <= boundsRect->top ||
      boundsRect->right <= boundsRect->left) {
    return paramErr;
  }
  const DepthFormat *format = format_of(pixelDepth);
  if (format == nullptr) return cDepthErr;
  OpaqueGrafPtr *world = allocate_world(*boundsRect, *format);
  if (world == nullptr) return memFullErr;
  {
    std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
    qd::detail::enter_locked(world);
  }
  *offscreenGWorld = world;
  return noErr;
}

extern "C" void DisposeGWorld(GWorldPtr offscreenGWorld) {
  {
    std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
    // Lookup and removal share one hold of the lock, so if two threads dispose of the same world,
    // one of them finds it and the other returns.
    if (qd::detail::world_locked(offscreenGWorld) == nullptr) return;
    qd::detail::remove_locked(offscreenGWorld);
  }
  // Freed after the entry is gone, so a lookup cannot hand out a record that is being deleted.
  std::free(offscreenGWorld->pixmap.baseAddr);
  delete offscreenGWorld;
}

extern "C" PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
  std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
  OpaqueGrafPtr *world = qd::detail::world_locked(offscreenGWorld);
  // The same address that enter_locked uses as the key for pixel maps, which is how the accessors
  // find the world again.
  return world == nullptr ? nullptr : &world->master;
}

extern "C" Rect *GetPortBounds(CGrafPtr port, Rect *rect) {
  if (rect == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
  OpaqueGrafPtr *world = qd::detail::world_locked(port);
  *rect = world == nullptr ? Rect{0, 0, 0, 0} : world->pixmap.bounds;
  return world == nullptr ? nullptr : rect;
}

namespace qd {

bool is_live(GWorldPtr world) {
  std::lock_guard<std::mutex> hold(detail::table_mutex());
  // True for the moment of the call; another thread may dispose of the world as soon as the lock
  // is released.
  return detail::world_locked(world) != nullptr;
}

std::size_t live_gworlds() {
  std::lock_guard<std::mutex> hold(detail::table_mutex());
  return detail::live_count_locked();
}

}  // namespace qd
