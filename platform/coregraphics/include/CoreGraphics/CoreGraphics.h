/* Core Graphics, as much of it as this system draws with: device RGB colour spaces, bitmap
 * contexts over memory in the 32-bit layout of QuickDraw's worlds, and filling rectangles.
 * C++ code of the other stand-ins reaches a context's pixels through
 * CoreGraphics/ContextSurface.hpp. */
#ifndef QVX_COREGRAPHICS_H
#define QVX_COREGRAPHICS_H

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"

#endif
