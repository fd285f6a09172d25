// A bitmap context's pixels for C++ code of the other stand-ins (AppKit's NSGraphicsContext
// over a Core Graphics context draws through this), and the counts tests check.
#pragma once

#include <cstddef>

#include "CoreGraphics/CoreGraphics.h"
#include "imaging/raster_surface.hpp"

namespace cg {

// A top-down view of a live bitmap context's pixels: PixelOrder::ARGB for the default and
// big-endian byte orders, PixelOrder::Native for 32-bit little-endian. The first row of the
// view is the top of the image, which is y = height − 1 in the context's own coordinates.
// For a context with memory of its own the view shares that memory (it stays valid after the
// context goes); over caller memory it is valid while the caller keeps the memory. False,
// leaving `out` unchanged, for nil or a context this library did not hand out.
bool surface_of(CGContextRef context, imaging::Surface &out);

// Contexts and colour spaces made and not yet released for the last time.
std::size_t live_contexts();
std::size_t live_color_spaces();

}  // namespace cg
