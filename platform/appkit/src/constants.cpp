// AppKit's string constants: constant strings, interned once and kept for the process.
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSPasteboard.h"

namespace {

// CFStringRef points to const, so the const is cast away through void pointers; the result works
// as an object because Core Foundation strings double as NSString objects.
NSString *Constant(CFStringRef string) {
  return static_cast<id>(const_cast<void *>(static_cast<const void *>(string)));
}

}  // namespace

extern "C" {
NSString *const NSImageCompressionFactor = Constant(CFSTR("NSImageCompressionFactor"));
NSString *const NSImageDitherTransparency = Constant(CFSTR("NSImageDitherTransparency"));
NSString *const NSImageColorSyncProfileData = Constant(CFSTR("NSImageColorSyncProfileData"));
NSString *const NSImageFrameCount = Constant(CFSTR("NSImageFrameCount"));

// NSColor stores these pointers without retaining them, which relies on the strings never being
// freed.
NSString *const NSCalibratedWhiteColorSpace = Constant(CFSTR("NSCalibratedWhiteColorSpace"));
NSString *const NSCalibratedRGBColorSpace = Constant(CFSTR("NSCalibratedRGBColorSpace"));
NSString *const NSDeviceWhiteColorSpace = Constant(CFSTR("NSDeviceWhiteColorSpace"));
NSString *const NSDeviceRGBColorSpace = Constant(CFSTR("NSDeviceRGBColorSpace"));
NSString *const NSDeviceCMYKColorSpace = Constant(CFSTR("NSDeviceCMYKColorSpace"));

NSString *const NSPasteboardTypeTIFF = Constant(CFSTR("public.tiff"));
NSString *const NSPasteboardTypePNG = Constant(CFSTR("public.png"));
// Both Pboard names copy the pointers above, so either name matches even by address. They must
// stay below them, since initialisers in a file run top to bottom.
NSString *const NSTIFFPboardType = NSPasteboardTypeTIFF;
NSString *const NSPNGPboardType = NSPasteboardTypePNG;

// The text is shorter than the constant's name: NSImageNameFolder holds "NSFolder".
NSString *const NSImageNameCaution = Constant(CFSTR("NSCaution"));
NSString *const NSImageNameApplicationIcon = Constant(CFSTR("NSApplicationIcon"));
NSString *const NSImageNameComputer = Constant(CFSTR("NSComputer"));
NSString *const NSImageNameFolder = Constant(CFSTR("NSFolder"));
}
