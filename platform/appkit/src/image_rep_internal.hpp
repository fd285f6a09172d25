// What NSImageRep's subclasses and the image code share about representations: the attributes
// every representation keeps, filled from a Bitmap's facts, and the private selector through
// which a representation gives its pixels.
#pragma once

#include "Foundation/Foundation.h"
#include "imaging/bitmap.hpp"
#include "objc/send.hpp"

namespace appkit {

struct RepAttributes {
  NSSize size;  // points
  int pixels_wide;
  int pixels_high;
  int bits_per_sample;
  id color_space_name;  // retained NSString, or nil
  BOOL has_alpha;
  BOOL opaque;
};

// The attributes of a live representation (an instance of NSImageRep or a subclass).
RepAttributes &AttributesOf(id representation);

// The class NSImageRep, for subclasses defined after it.
Class ImageRepClass();

// Sets pixel size, depth, alpha, opacity, colour space (by colour model) and the size in
// points (pixels × 72 / dpi, 72 dpi when the resolution is not a positive finite number).
void DescribeFromBitmap(id representation, const imaging::Bitmap &bitmap);

// Sets the bitmap's resolution to what a representation of `size` points gives its pixels
// (72 x pixels / points), as RepresentationPixels answers it.
void TakeResolutionFromSize(NSSize size, imaging::Bitmap &pixels);

// The colour space name AppKit reports for a colour model.
NSString *ColorSpaceNameFor(imaging::ColorModel model);

// -qvx_getPixels: "c12@0:4^v8".
inline SEL GetPixelsSelector() { return objc::sel<"qvx_getPixels:">(); }

}  // namespace appkit
