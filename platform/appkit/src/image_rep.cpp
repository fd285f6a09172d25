// NSImageRep: the attributes every representation keeps, and the default answers of the
// abstract class (no pixels).
#include <cmath>

#include "AppKit/NSGraphics.h"
#include "AppKit/NSImageRep.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "fault/fault.h"
#include "image_rep_internal.hpp"

namespace {

// Keeps a RepAttributes record in each representation and serves it through accessors.
// DescribeFromBitmap fills the record from a bitmap, turning pixels and dpi into points;
// RepresentationPixels goes the other way, fetching pixels through the private selector and
// carrying the current size back into their dpi. The base class answers NO to that selector, so a
// subclass with pixels has to override it. RegisterImageRepClass must run before the rest, as it
// reserves the slot and sets the class.
cf::IvarSlot<appkit::RepAttributes> rep_slot;
Class image_rep_class = nullptr;

id RepAlloc(id self, SEL) {
  if (qvx_fault_hit("appkit.imagerep.alloc")) return nullptr;
  // self is the class that was sent alloc, so a subclass gets its own kind of instance. The
  // instance starts zeroed: size 0 x 0, no colour space name.
  return class_createInstance(cf::AsClass(self), 0);
}

void RepDealloc(id self, SEL) {
  objc_release(rep_slot.Of(self).color_space_name);
  // The class is named here, not taken from self: for a subclass instance, the superclass of its
  // own class could be NSImageRep again, and dealloc would call itself.
  objc::send_super<void>(self, image_rep_class, objc::sel<"dealloc">());
}

NSSize RepSize(id self, SEL) { return rep_slot.Of(self).size; }
// Only the size in points changes; the pixel counts stay, and RepresentationPixels later expresses
// the difference as resolution.
void SetRepSize(id self, SEL, NSSize size) { rep_slot.Of(self).size = size; }
int PixelsWide(id self, SEL) { return rep_slot.Of(self).pixels_wide; }
void SetPixelsWide(id self, SEL, int value) { rep_slot.Of(self).pixels_wide = value; }
int PixelsHigh(id self, SEL) { return rep_slot.Of(self).pixels_high; }
void SetPixelsHigh(id self, SEL, int value) { rep_slot.Of(self).pixels_high = value; }
int BitsPerSample(id self, SEL) { return rep_slot.Of(self).bits_per_sample; }
void SetBitsPerSample(id self, SEL, int value) { rep_slot.Of(self).bits_per_sample = value; }
BOOL HasAlpha(id self, SEL) { return rep_slot.Of(self).has_alpha; }
void SetAlpha(id self, SEL, BOOL value) { rep_slot.Of(self).has_alpha = value ? YES : NO; }
BOOL IsOpaque(id self, SEL) { return rep_slot.Of(self).opaque; }
// Independent of has_alpha: setting either flag leaves the other alone, whereas DescribeFromBitmap
// sets them as opposites.
void SetOpaque(id self, SEL, BOOL value) { rep_slot.Of(self).opaque = value ? YES : NO; }
id ColorSpaceName(id self, SEL) { return rep_slot.Of(self).color_space_name; }

void SetColorSpaceName(id self, SEL, id name) {
  id &slot = rep_slot.Of(self).color_space_name;
  if (slot == name) return;
  // The new name is retained before the old one is released, in case the old one holds the last
  // reference to it. Nil clears the slot.
  objc_retain(name);
  objc_release(slot);
  slot = name;
}

// The abstract class holds no pixels.
BOOL NoPixels(id, SEL, void *) { return NO; }

float PointsFor(int pixels, double dpi) {
  // Written as !(dpi > 0) so that NaN is caught along with zero and negatives. 300 pixels give 150
  // points at 144 dpi, and 300 points when the dpi is unusable.
  if (!(dpi > 0) || !std::isfinite(dpi)) dpi = 72.0;
  return static_cast<float>(pixels * 72.0 / dpi);
}

// One direction of TakeResolutionFromSize.
void ResolutionFromPoints(float points, std::int32_t pixels, double &dpi) {
  // The exact float comparison works because an untouched size came from the same PointsFor
  // rounding. 100 pixels at 300 dpi are 24 points, so 24 keeps 300 dpi, while 48 gives 150.
  if (!(points > 0) || !std::isfinite(points) || points == PointsFor(pixels, dpi)) return;
  dpi = pixels * 72.0 / double(points);
}

}  // namespace

namespace appkit {

// The pixels of a representation are as large as its size in points: encoders write
// 72 x pixels / points, so a size given with -setSize: reaches the file's resolution. A size
// that is what the pixels' own resolution gives keeps that resolution exactly (a decoded file's
// goes back out unchanged), and one that is not positive and finite leaves it as it is.
void TakeResolutionFromSize(NSSize size, imaging::Bitmap &pixels) {
  // Each axis is handled alone, so a size that stretches one direction gives different horizontal
  // and vertical dpi.
  ResolutionFromPoints(size.width, pixels.width, pixels.dpi_x);
  ResolutionFromPoints(size.height, pixels.height, pixels.dpi_y);
}

// The reference points into the representation and is good only while that lives. Assigning
// color_space_name through it skips the retain and release of SetColorSpaceName.
RepAttributes &AttributesOf(id representation) { return rep_slot.Of(representation); }
Class ImageRepClass() { return image_rep_class; }

NSString *ColorSpaceNameFor(imaging::ColorModel model) {
  switch (model) {
    case imaging::ColorModel::Gray:
      return NSCalibratedWhiteColorSpace;
    case imaging::ColorModel::CMYK:
      return NSDeviceCMYKColorSpace;
    case imaging::ColorModel::RGB:
      break;
  }
  return NSCalibratedRGBColorSpace;
}

void DescribeFromBitmap(id representation, const imaging::Bitmap &bitmap) {
  RepAttributes &a = rep_slot.Of(representation);
  a.pixels_wide = bitmap.width;
  a.pixels_high = bitmap.height;
  a.bits_per_sample = bitmap.bits_per_sample;
  a.has_alpha = bitmap.has_alpha ? YES : NO;
  // Opacity follows from the presence of an alpha channel, not from the pixel values: a bitmap
  // with alpha counts as not opaque even if every pixel is solid.
  a.opaque = bitmap.has_alpha ? NO : YES;
  // Replaces any size set earlier. A 600 x 300 bitmap at 300 dpi becomes 144 x 72 points.
  a.size =
      NSMakeSize(PointsFor(bitmap.width, bitmap.dpi_x), PointsFor(bitmap.height, bitmap.dpi_y));
  // Goes through the setter so that a name already held is released and the new one retained.
  SetColorSpaceName(representation, nullptr, ColorSpaceNameFor(bitmap.model));
}

bool RepresentationHasPixels(id representation) {
  // A null bitmap asks only whether there are pixels, so every override of the selector must
  // accept null.
  return objc::send<BOOL>(representation, GetPixelsSelector(),
                          static_cast<imaging::Bitmap *>(nullptr)) != NO;
}

bool RepresentationPixels(id representation, imaging::Bitmap &out) {
  if (objc::send<BOOL>(representation, GetPixelsSelector(), &out) == NO) return false;
  // Has to follow the fetch, since it needs the width, height and dpi just written to out. The
  // size is read from the slot, so a subclass's own -size is not consulted.
  TakeResolutionFromSize(rep_slot.Of(representation).size, out);
  return true;
}

void RegisterImageRepClass() {
  Class root = objc_getClass("NSObject");
  // In "v16@0:4{_NSSize=ff}8" the two floats take 8 bytes from offset 8, hence 16; an encoding
  // must change with its function's signature.
  image_rep_class =
      cf::DefineClass({"NSImageRep",
                       root,
                       rep_slot.Reserve(root),
                       {
                           {"dealloc", cf::Imp(RepDealloc), "v8@0:4"},
                           {"size", cf::Imp(RepSize), "{_NSSize=ff}8@0:4"},
                           {"setSize:", cf::Imp(SetRepSize), "v16@0:4{_NSSize=ff}8"},
                           {"pixelsWide", cf::Imp(PixelsWide), "i8@0:4"},
                           {"setPixelsWide:", cf::Imp(SetPixelsWide), "v12@0:4i8"},
                           {"pixelsHigh", cf::Imp(PixelsHigh), "i8@0:4"},
                           {"setPixelsHigh:", cf::Imp(SetPixelsHigh), "v12@0:4i8"},
                           {"bitsPerSample", cf::Imp(BitsPerSample), "i8@0:4"},
                           {"setBitsPerSample:", cf::Imp(SetBitsPerSample), "v12@0:4i8"},
                           {"colorSpaceName", cf::Imp(ColorSpaceName), "@8@0:4"},
                           {"setColorSpaceName:", cf::Imp(SetColorSpaceName), "v12@0:4@8"},
                           {"hasAlpha", cf::Imp(HasAlpha), "c8@0:4"},
                           {"setAlpha:", cf::Imp(SetAlpha), "v12@0:4c8"},
                           {"isOpaque", cf::Imp(IsOpaque), "c8@0:4"},
                           {"setOpaque:", cf::Imp(SetOpaque), "v12@0:4c8"},
                           {"qvx_getPixels:", cf::Imp(NoPixels), "c12@0:4^v8"},
                       },
                       {
                           {"alloc", cf::Imp(RepAlloc), "@8@0:4"},
                       }});
}

}  // namespace appkit
