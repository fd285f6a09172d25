// The records behind CGColorSpaceRef and CGContextRef, and the tables of live ones: every
// reference is looked up before it is used, so a made-up address is never read through.
// One mutex guards the tables and the records' fields; pixels are not guarded.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "CoreGraphics/CoreGraphics.h"
#include "imaging/raster_draw.hpp"

struct CGColorSpace {
  std::int32_t references = 1;
};

struct CGContext {
  std::int32_t references = 1;
  imaging::Surface surface;         // top-down view of the pixels; owns them for nil data
  CGColorSpaceRef space = nullptr;  // one reference
  CGBitmapInfo bitmap_info = 0;
  imaging::Color fill;  // opaque black
};

namespace cg::detail {

std::mutex &objects_mutex();
// With objects_mutex held: the live records.
std::unordered_set<const void *> &live_spaces_locked();
std::unordered_set<const void *> &live_contexts_locked();
CGColorSpace *space_locked(const void *space);
CGContext *context_locked(const void *context);

// "cg: CGContextFillRect: invalid context 0x1234, ignored" on standard error.
void warn_invalid(const char *call, const char *what, const void *object);

}  // namespace cg::detail
