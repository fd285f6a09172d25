// The category's opaque bitmap and encoded-data methods. None hands ownership to its caller:
// every result is autoreleased by Cocoa or belongs to an autoreleased image.
#include "AppKit/AppKit.h"
#include "additions/image_additions.h"
#include "core/cocoa_scopes.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

Class BitmapImageRepClass() { return objc::cls<"NSBitmapImageRep">(); }

// The PNG and BMP methods pass nil for `properties`, having no option to set. A nil answer goes
// back to the caller unchanged.
id Encode(id rep, unsigned file_type, id properties) {
  return objc::send<id>(rep, objc::sel<"representationUsingType:properties:">(), file_type,
                        properties);
}

// A bitmap representation of the receiver's own TIFF data, with whatever alpha it holds.
id BitmapFromTIFF(id image) {
  id tiff = objc::send<id>(image, objc::sel<"TIFFRepresentation">());
  if (tiff == nullptr) return nullptr;
  return objc::send<id>(BitmapImageRepClass(), objc::sel<"imageRepWithData:">(), tiff);
}

// The first representation of the drawn image that is a bitmap.
id FirstBitmapRepresentation(id image) {
  id reps = objc::send<id>(image, objc::sel<"representations">());
  id enumerator = objc::send<id>(reps, objc::sel<"objectEnumerator">());
  for (id rep = objc::send<id>(enumerator, objc::sel<"nextObject">()); rep != nullptr;
       rep = objc::send<id>(enumerator, objc::sel<"nextObject">())) {
    // `class` sent to a class answers that class, and isKindOfClass: accepts its subclasses too.
    Class bitmap_class = objc::send<Class>(BitmapImageRepClass(), objc::sel<"class">());
    if (objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), bitmap_class)) return rep;
  }
  return nullptr;
}

}  // namespace

// Flattens the receiver onto white at its own size, for the formats encoded here without alpha. A
// half-transparent black pixel comes out mid-grey: 0.5 × 0 + 0.5 × 1 = 0.5.
id OpaqueBitmapImageRepQVX(id self, SEL) {
  NSSize size = objc::send<NSSize>(self, objc::sel<"size">());
  id canvas = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  canvas = objc::send<id>(canvas, objc::sel<"initWithSize:">(), size);
  canvas = objc::send<id>(canvas, objc::sel<"autorelease">());
  // One check covers alloc, init and autorelease, since a message to nil answers nil. The canvas
  // is already autoreleased, so drawing that raises does not leak it.
  if (canvas == nullptr) return nullptr;
  DrawWithFocus(canvas, [&] {
    objc::send<void>(objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">()),
                     objc::sel<"set">());
    // The fill has to come before the source-over composite, or it would cover the picture instead
    // of lying under it.
    NSRectFill(NSMakeRect(0, 0, size.width, size.height));
    objc::send<void>(self, objc::sel<"compositeToPoint:operation:">(), NSZeroPoint,
                     int{NSCompositeSourceOver});
  });
  // The canvas may hold its drawing in a representation that is not a bitmap; its TIFF data then
  // supplies one.
  if (id bitmap = FirstBitmapRepresentation(canvas)) return bitmap;
  return objc::send<id>(BitmapImageRepClass(), objc::sel<"imageRepWithData:">(),
                        objc::send<id>(canvas, objc::sel<"TIFFRepresentation">()));
}

id JPEGRepresentationQVX(id self, SEL) {
  // Goes through the runtime like any sender's message. In Cocoa a factor of 1.0 is the least
  // compression and the best quality.
  return objc::send<id>(self, objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(), 1.0f);
}

id JPEGRepresentationWithCompressionFactorQVX(id self, SEL, float factor) {
  id rep = objc::send<id>(self, objc::sel<"opaqueBitmapImageRepQVX">());
  if (rep == nullptr) return nullptr;
  // The factor is passed on as given, with no clamping to 0..1.
  id number = objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithFloat:">(), factor);
  id properties =
      objc::send<id>(objc::cls<"NSDictionary">(), objc::sel<"dictionaryWithObject:forKey:">(),
                     number, static_cast<id>(NSImageCompressionFactor));
  return Encode(rep, NSJPEGFileType, properties);
}

id PNGRepresentationQVX(id self, SEL) {
  // PNG can store alpha, so this starts from the receiver's TIFF data and not from the copy drawn
  // over white.
  id rep = BitmapFromTIFF(self);
  if (rep == nullptr) return nullptr;
  return Encode(rep, NSPNGFileType, nullptr);
}

id BMPRepresentationQVX(id self, SEL) {
  id rep = objc::send<id>(self, objc::sel<"opaqueBitmapImageRepQVX">());
  if (rep == nullptr) return nullptr;
  return Encode(rep, NSBMPFileType, nullptr);
}

id GIFRepresentationQVX(id self, SEL) {
  id rep = BitmapFromTIFF(self);
  if (rep == nullptr) return nullptr;
  id yes = objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithBool:">(), BOOL{YES});
  // Each value comes before its key here, and the typed nil ends the list.
  id properties =
      objc::send<id>(objc::cls<"NSDictionary">(), objc::sel<"dictionaryWithObjectsAndKeys:">(), yes,
                     static_cast<id>(NSImageDitherTransparency), static_cast<id>(nullptr));
  if (properties == nullptr) return nullptr;
  NSSize size = objc::send<NSSize>(self, objc::sel<"size">());
  // The negated comparisons turn away NaN as well as zero and negative sides.
  if (!(size.width > 0) || !(size.height > 0)) return nullptr;
  id result = nullptr;
  try {
    result = Encode(rep, NSGIFFileType, properties);
  } catch (const objc::Exception &raised) {
    // Only a raised NSException becomes a nil answer; another thrown object passes on to the
    // sender. Messages sent before the try are not covered.
    if (!objc::is_kind_of(raised.object(), objc::cls<"NSException">())) throw;
    result = nullptr;
  }
  return result;
}
