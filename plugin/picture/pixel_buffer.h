// The plug-in's only access to the 32-bit pixels of host pictures and offscreen buffers, and
// the mask and picture operations built on it.
//
// Pixels: four bytes in memory order alpha, red, green, blue; rows top down, rowBytes apart
// (which may exceed 4 × width). A PixelBuffer lives on the caller's stack for one host call;
// every successful LockPicturePixels is paired with UnlockPicturePixels on the same record,
// every successful NewOffscreenBuffer with PictureFromOffscreenBuffer.
#pragma once

#include <cstdint>

#include "QuickDraw/QuickDraw.h"
#include "rb/plugin_abi.h"

struct PixelBuffer {
  int32_t rowBytes;
  uint8_t *baseAddr;
  int32_t width;
  int32_t height;
  REALpicture describedPicture;
  REALpicture heldPicture;
  union {
    struct {
      REALpictureDescription description;
      PixMapHandle pixMap;
    } lock;
    struct {
      GWorldPtr gWorld;
      PixMapHandle pixMap;
    } offscreen;
  };
};

bool LockPicturePixels(PixelBuffer &buffer, REALpicture picture, bool redraw_allowed);
void UnlockPicturePixels(PixelBuffer &buffer);
REALpicture RedrawAs32BitPicture(REALpicture picture, int32_t width, int32_t height);
int32_t PictureWidth(REALpicture picture);
int32_t PictureHeight(REALpicture picture);
void DrawPictureInGraphics(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y,
                           int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// The bounds (top 0, left 0, bottom height, right width) of a graphics world for pixels of that
// size; false when a size does not fit the world's 16-bit coordinates, where a world of the cut
// size would hold fewer pixels than the size says.
bool WorldBounds(int32_t width, int32_t height, Rect &bounds);
bool NewOffscreenBuffer(PixelBuffer &buffer, int32_t width, int32_t height);
REALpicture PictureFromOffscreenBuffer(PixelBuffer &buffer);
// A grey picture of the world's size: 255 minus each pixel's alpha in red, green and blue.
REALpicture MaskPictureFromAlpha(GWorldPtr world);
bool AttachMaskToPicture(REALpicture picture, REALpicture mask, int32_t width, int32_t height);
