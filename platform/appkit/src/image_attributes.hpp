// NSImage's simple attribute state: the cache mode, the background colour and the Boolean
// flags that describe how Cocoa should cache, match and draw the image. Instance memory starts
// zeroed, so the flags are kept as differences from Cocoa's defaults: a fresh image answers the
// defaults without any initialiser having to set them.
#pragma once

#include <cstdint>

#include "Foundation/Foundation.h"

namespace appkit {

struct ImageAttributes {
  NSUInteger cache_mode;        // as set, NSImageCacheDefault (0) at first; never range-checked
  id background_color;          // retained NSColor, or nil for the default clear colour
  std::uint16_t changed_flags;  // bit k set while flag k differs from its default
};

// Called from -dealloc: releases what the attributes hold.
void ReleaseImageAttributes(id image);

}  // namespace appkit
