// The pixels of QuickDraw worlds for C++ code of the other stand-ins: a depth-32 world seen as
// an imaging surface (so that AppKit, Core Graphics and the host draw into it in place), the
// conversions between any world's depth and 32-bit pixels (what CopyBits does between worlds
// of different depths), and the counts tests check.
#pragma once

#include <cstddef>

#include "QuickDraw/QuickDraw.h"
#include "imaging/raster_surface.hpp"

namespace qd {

// A view of a live depth-32 world's pixels (PixelOrder::ARGB, the world's row bytes). False,
// leaving `out` unchanged, for another depth or a world that is not live. The view is valid
// until the world is disposed of.
bool surface_of(GWorldPtr world, imaging::Surface &out);

// A new surface (PixelOrder::ARGB, owning its pixels) holding a copy of the world's pixels as
// 32-bit pixels: depth 32 byte for byte; depth 16 with each 5-bit component widened to 8 bits
// ((v << 3) | (v >> 2)) and byte 0 255; depth 8 as grey with byte 0 255. False, leaving `out`
// unchanged, for a world that is not live or memory that cannot be had.
bool copy_to_surface(GWorldPtr world, imaging::Surface &out);

// Writes `pixels` (PixelOrder::ARGB, the world's size) into the world: depth 32 byte for byte;
// depth 16 with each colour byte rounded to 5 bits (alpha dropped); depth 8 as the grey level
// (299 R + 587 G + 114 B) / 1000, rounded. False, writing nothing, for a world that is not
// live or a surface of another size or order.
bool copy_from_surface(const imaging::Surface &pixels, GWorldPtr world);

// True when `world` is a live world of this library.
bool is_live(GWorldPtr world);
// How many LockPixels of the world's pixel map are not undone yet; -1 for a handle that is
// not live.
int lock_depth(PixMapHandle pixmap);
// Worlds made and not yet disposed of.
std::size_t live_gworlds();

}  // namespace qd
