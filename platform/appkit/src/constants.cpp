#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphics.h"

namespace {

NSString *Constant(CFStringRef string) {
  return static_cast<id>(const_cast<void *>(static_cast<const void *>(string)));
}

}  // namespace

extern "C" {
NSString *const NSImageCompressionFactor = Constant(CFSTR("NSImageCompressionFactor"));
NSString *const NSImageDitherTransparency = Constant(CFSTR("NSImageDitherTransparency"));
NSString *const NSCalibratedRGBColorSpace = Constant(CFSTR("NSCalibratedRGBColorSpace"));
}
