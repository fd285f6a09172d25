// An NSImage rendered once into a new 32-bit graphics world and handed to the host as a
// picture, a mask picture, or both. Each answers a new host picture (one reference for the
// caller), or nil for a nil or invalid image, one without a positive size, or one that cannot
// be rendered.
#pragma once

#include "objc/runtime.h"
#include "rb/plugin_abi.h"

// The image's colours, premultiplied by alpha.
REALpicture PictureFromImage(id image);
// A grey picture: 255 minus the image's alpha in red, green and blue.
REALpicture MaskFromImage(id image);
// The colours with that mask drawn into the picture's own mask (the picture alone when the
// host gives it none).
REALpicture PictureWithMaskFromImage(id image);
