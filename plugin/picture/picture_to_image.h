// A new NSImage from a host picture and an optional mask picture of the same pixel size.
#pragma once

#include "objc/retained.hpp"
#include "rb/plugin_abi.h"

// The owned new image, holding one bitmap representation of the picture's pixels (alpha from
// the mask when one is given), one point per pixel; nil for a nil picture, a picture or mask
// that cannot be locked, a mask of another size, or Cocoa answering nil.
objc::Retained<> ImageFromPicture(REALpicture picture, REALpicture mask);
