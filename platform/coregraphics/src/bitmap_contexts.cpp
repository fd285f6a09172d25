// Bitmap contexts: creation with every parameter checked first, references, and what a
// context was made with.
#include <cstdint>
#include <new>

#include "CoreGraphics/ContextSurface.hpp"
#include "fault/fault.h"
#include "live_objects.hpp"

namespace {

// Creates bitmap contexts and answers questions about them through a table of live contexts
// guarded by one mutex. CGBitmapContextCreate turns the bitmap info into a pixel order, gets a
// surface over the caller's memory or its own, and enters the context in the table as its last
// step. Later calls look the pointer up in that table before touching it, so a stale pointer is
// not followed. The last release takes the context out of the table before freeing it.
bool order_of(CGBitmapInfo info, imaging::PixelOrder &order) {
  // Refuses bits outside the two masks, such as kCGBitmapFloatComponents, which the tests below
  // would not notice.
  if ((info & ~CGBitmapInfo(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
  if ((info & kCGBitmapAlphaInfoMask) != kCGImageAlphaPremultipliedFirst) return false;
  // For example 0x2002 is alpha first (2) with 32-bit little-endian order (2 << 12), so it gives
  // Native.
  switch (info & kCGBitmapByteOrderMask) {
    case kCGBitmapByteOrderDefault:
    case kCGBitmapByteOrder32Big:
      order = imaging::PixelOrder::ARGB;
      return true;
    case kCGBitmapByteOrder32Little:
      order = imaging::PixelOrder::Native;
      return true;
    default:
      return false;
  }
}

// Zeroed memory of the context's own, shared by the surface so views outlive the context.
bool own_pixels(std::int32_t width, std::int32_t height, std::int32_t row_bytes,
                imaging::PixelOrder order, imaging::Surface &out) {
  // Checked before anything is allocated, and in 64 bits so that width * 4 cannot overflow.
  if (row_bytes % 4 != 0 || std::int64_t(row_bytes) < std::int64_t(width) * 4) return false;
  std::uint64_t bytes = std::uint64_t(row_bytes) * std::uint64_t(height);
  if (bytes > std::uint64_t(PTRDIFF_MAX)) return false;
  if (qvx_fault_hit("cg.context.pixels")) return false;
  // The trailing () zeroes the array, so a new context starts out transparent.
  auto *memory = new (std::nothrow) std::uint8_t[std::size_t(bytes)]();
  if (memory == nullptr) return false;
  // Owns the memory from here on, so a refusal by wrap_surface frees it on return.
  std::shared_ptr<std::uint8_t[]> storage(memory);
  if (!imaging::wrap_surface(out, memory, width, height, row_bytes, order)) return false;
  out.storage = std::move(storage);
  return true;
}

bool pixels_for(void *data, std::size_t width, std::size_t height, std::size_t row_bytes,
                imaging::PixelOrder order, imaging::Surface &out) {
  // Comes first because the multiplication and the narrowing to 32 bits below rely on bounded
  // dimensions.
  if (!imaging::dimensions_allowed(std::int64_t(width), std::int64_t(height))) return false;
  if (row_bytes == 0) row_bytes = width * 4;
  if (row_bytes > std::size_t(INT32_MAX)) return false;
  auto w = std::int32_t(width), h = std::int32_t(height), rb = std::int32_t(row_bytes);
  if (data == nullptr) return own_pixels(w, h, rb, order, out);
  // No storage is set for the caller's memory, so deleting the context leaves it alone.
  return imaging::wrap_surface(out, data, w, h, rb, order);
}

// Enters the context, retaining its space; false when the space is not live.
bool enter_context(CGContext *context, CGColorSpaceRef space) {
  // The lookup, the added reference and the entry share one lock; otherwise another thread could
  // release the space for the last time in between.
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  CGColorSpace *live = cg::detail::space_locked(space);
  if (live == nullptr) return false;
  ++live->references;
  context->space = live;
  cg::detail::live_contexts_locked().insert(context);
  return true;
}

// A field of a live context, or the neutral answer.
template <class R, class Read>
R read_context(CGContextRef c, R neutral, Read read) {
  // The lock is held while read runs, so read must not call anything that takes this mutex:
  // std::mutex cannot be locked twice by one thread.
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  CGContext *live = cg::detail::context_locked(c);
  return live == nullptr ? neutral : read(*live);
}

}  // namespace

extern "C" CGContextRef CGBitmapContextCreate(void *data, size_t width, size_t height,
                                              size_t bitsPerComponent, size_t bytesPerRow,
                                              CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
  imaging::PixelOrder order;
  if (bitsPerComponent != 8 || space == nullptr || !order_of(bitmapInfo, order)) return nullptr;
  if (qvx_fault_hit("cg.context")) return nullptr;
  auto *context = new (std::nothrow) CGContext;
  if (context == nullptr) return nullptr;
  context->bitmap_info = bitmapInfo;
  // Entering comes second, so a context deleted here was never in the table and holds no reference
  // to the space. Its own pixels, if any, go with its surface.
  if (!pixels_for(data, width, height, bytesPerRow, order, context->surface) ||
      !enter_context(context, space)) {
    delete context;
    return nullptr;
  }
  return context;
}

extern "C" CGContextRef CGContextRetain(CGContextRef c) {
  if (c == nullptr) return nullptr;
  // The count rises under the lock, so a release on another thread cannot destroy the context
  // between lookup and increment.
  CGContextRef kept = read_context<CGContextRef>(c, nullptr, [](CGContext &live) {
    ++live.references;
    return &live;
  });
  if (kept == nullptr) cg::detail::warn_invalid("CGContextRetain", "context", c);
  return kept;
}

extern "C" void CGContextRelease(CGContextRef c) {
  if (c == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
    CGContext *live = cg::detail::context_locked(c);
    if (live == nullptr) return cg::detail::warn_invalid("CGContextRelease", "context", c);
    if (--live->references > 0) return;
    // Once erased, the pointer is refused by later lookups, and this thread can free the context
    // without the lock.
    cg::detail::live_contexts_locked().erase(c);
  }
  // Runs after the lock has ended, since colour spaces are looked up under the same mutex.
  CGColorSpaceRelease(c->space);
  delete c;
}

extern "C" void *CGBitmapContextGetData(CGContextRef c) {
  return read_context<void *>(c, nullptr, [](CGContext &live) { return live.surface.data; });
}

extern "C" size_t CGBitmapContextGetWidth(CGContextRef c) {
  return read_context<size_t>(c, 0, [](CGContext &live) { return size_t(live.surface.width); });
}

extern "C" size_t CGBitmapContextGetHeight(CGContextRef c) {
  return read_context<size_t>(c, 0, [](CGContext &live) { return size_t(live.surface.height); });
}

// For a context made with bytesPerRow 0 this is the width × 4 that pixels_for worked out.
extern "C" size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
  return read_context<size_t>(c, 0, [](CGContext &live) { return size_t(live.surface.row_bytes); });
}

extern "C" size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) {
  // Creation refuses any other depth, so a constant serves; the lookup still makes a dead context
  // answer 0.
  return read_context<size_t>(c, 0, [](CGContext &) { return size_t(8); });
}

extern "C" size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) {
  return read_context<size_t>(c, 0, [](CGContext &) { return size_t(32); });
}

// Answers the value as passed in, so default and 32-bit big-endian order stay distinct here
// although both map to ARGB.
extern "C" CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
  return read_context<CGBitmapInfo>(c, 0, [](CGContext &live) { return live.bitmap_info; });
}

namespace cg {

bool surface_of(CGContextRef context, imaging::Surface &out) {
  std::lock_guard<std::mutex> hold(detail::objects_mutex());
  CGContext *live = detail::context_locked(context);
  if (live == nullptr) return false;
  // Copies the surface with its share of the storage, which keeps a context's own pixels alive
  // after the context is deleted.
  out = live->surface;
  return true;
}

}  // namespace cg
