// A bundle's side of host pictures, step by step through the entries, as the image plug-in
// takes them: lock a picture's 32-bit pixels in place when it lives in a depth-32 world, or
// else redraw it once into a new 32-bit picture (newPicture, its graphics, DrawPicture) and
// lock that; read Width and Height; draw a mask into a picture's own mask. The tests check
// the host gives each step what it relies on.
#pragma once

#include "QuickDraw/QuickDraw.h"
#include "rb/plugin_abi.h"

namespace steps {

struct PixelLock {
  long row_bytes = 0;
  unsigned char *base = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytes_per_pixel = 0;
  REALpicture described = nullptr;  // whose description is locked
  REALpicture held = nullptr;       // the picture the lock holds a reference on
  REALpictureDescription description{};
  PixMapHandle pixmap = nullptr;
};

// True when `lock` holds the picture's (or its 32-bit copy's) pixels.
bool lock_pixels(PixelLock &lock, REALpicture picture, bool redraw_allowed = true);
// Gives back what a lock holds; again on the same lock does nothing.
void unlock_pixels(PixelLock &lock);
// A new 32-bit picture with `picture` drawn into it, one reference; nil when none is made.
REALpicture redraw_as_32(REALpicture picture, int32_t width, int32_t height);
// "Width" or "Height", 0 when it cannot be read.
int32_t int_property(REALpicture picture, const char *name);
// Looks DrawPicture up on the graphics object and calls it; nothing when it is not there.
void draw_picture(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y, int32_t dw,
                  int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// Draws `mask` into the picture's own mask; false when the host gives no mask or graphics.
bool attach_mask(REALpicture picture, REALpicture mask, int32_t width, int32_t height);

}  // namespace steps
