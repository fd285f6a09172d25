// Drawing an NSImage into a Core Graphics context handed over as an integer.
#pragma once

#include <cstdint>

#include "objc/runtime.h"

// Draws the source rectangle of image into the destination rectangle of the context through a
// new, unflipped NSGraphicsContext, saving and restoring the graphics state around it. False
// when Cocoa makes no graphics context for the port.
bool DrawImageInContext(id image, void *context, int32_t operation, double x, double y, double w,
                        double h, double sx, double sy, double sw, double sh, double fraction);
// The same with the source rectangle drawn at the point (x, y).
bool DrawImageAtPointInContext(id image, void *context, int32_t operation, double x, double y,
                               double sx, double sy, double sw, double sh, double fraction);
