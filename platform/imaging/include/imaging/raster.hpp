// The drawing side of the pixel engine, in one include: surfaces of 32-bit premultiplied pixels
// (raster_surface.hpp), conversions between them and Bitmaps (raster_convert.hpp), and
// compositing, resampling and filling (raster_draw.hpp). Plain C++ over pixman; AppKit's and
// Core Graphics' stand-ins draw through it.
//
// Fault sites: "imaging.surface" (a surface's pixels or a drawing's scratch memory cannot be
// had); bitmaps made from surfaces go through imaging::allocate and so "imaging.alloc".
#pragma once

#include "imaging/raster_convert.hpp"
#include "imaging/raster_draw.hpp"
#include "imaging/raster_surface.hpp"
