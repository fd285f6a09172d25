// The pixels behind image representations, for the C++ code that draws and encodes them, and
// bitmap representations made over pixels that C++ code has drawn.
//
// Every representation class answers the private message -qvx_getPixels: ("c12@0:4^v8", an
// imaging::Bitmap * or nil to ask only whether it could); NSImageRep answers NO, and a new
// representation class that holds pixels overrides it. NSBitmapImageRep answers a Bitmap that
// shares its memory when its layout is the codecs' own (meshed samples, no padding bits between
// pixels) and a repacked copy otherwise (planar samples, padded pixels). A shared Bitmap keeps
// decoded or allocated pixels alive by itself; over a caller's planes it is valid only while the
// caller keeps them.
#pragma once

#include "Foundation/Foundation.h"
#include "imaging/bitmap.hpp"

namespace appkit {

// The representation's pixels as a Bitmap, at the resolution its size in points gives them
// (72 x pixels / points, so that encoders write what -setSize: set); false (out unchanged) when
// it holds none or a copy cannot be made.
bool RepresentationPixels(id representation, imaging::Bitmap &out);
// Whether RepresentationPixels would give pixels (barring memory), without doing the work.
bool RepresentationHasPixels(id representation);

// A new NSBitmapImageRep (+1) sharing `bitmap`'s pixels, with its attributes taken from it and
// its size in points from its resolution; nil when the bitmap is not one the codecs could have
// made (imaging::bitmap_readable) or the object cannot be made.
id NewBitmapRepresentation(const imaging::Bitmap &bitmap);

}  // namespace appkit
