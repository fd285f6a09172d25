// NSBitmapImageRep: a representation over a pixel store, the planes initialiser that lays one
// out, and the accessors of its layout.
#include <cstdint>
#include <memory>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "bitmap_rep_internal.hpp"
#include "bitmap_store.hpp"
#include "image_rep_internal.hpp"
#include "imaging/raster_convert.hpp"
#include "objc/exception.hpp"

namespace {

using appkit::BitmapStore;
using appkit::PixelLayout;

// Defines the class registered as NSBitmapImageRep and the functions that create, fill and read
// its instances. An instance holds one pointer to a BitmapStore, which carries the pixel layout
// and the pixels, or the means to decode them later. Initialiser, adoption and pending creation
// all build the store first, then Install it, then describe its size and depth, so a failed build
// leaves no half-filled object. The accessors giving raw pointers may decode or copy first, while
// the layout accessors only read the store. RegisterBitmapRepClass must run before the rest, since
// it reserves the slot and sets bitmap_class.
struct BitmapIvars {
  BitmapStore *store;  // owned; nil until an initialiser fills the representation
};

cf::IvarSlot<BitmapIvars> bitmap_slot;
Class bitmap_class = nullptr;

// Reads the slot with no class check, so `self` must be an instance of bitmap_class; StoreOfBitmap
// is the form for an arbitrary object.
BitmapStore *StoreOf(id self) { return bitmap_slot.Of(self).store; }

// Frees any store already held, so filling a representation twice does not leak the first one.
// Pointers handed out earlier do not keep the old pixels alive.
void Install(id self, std::unique_ptr<BitmapStore> store) {
  delete bitmap_slot.Of(self).store;
  bitmap_slot.Of(self).store = store.release();
}

void BitmapDealloc(id self, SEL) {
  // Must precede the superclass's dealloc, which gives up the object that holds the slot. Planes
  // supplied by a caller are plain pointers in the store, so they are not freed here.
  delete bitmap_slot.Of(self).store;
  objc::send_super<void>(self, bitmap_class, objc::sel<"dealloc">());
}

// A failing initialiser consumes its receiver, so this releases it and gives the nil to return in
// one step.
id Refuse(id self) {
  objc_release(self);
  return nullptr;
}

// The colour model a colour space name stands for; false for names bitmaps do not hold.
bool ModelForColorSpace(id name, imaging::ColorModel &model) {
  // The argument may be any object, so its class is checked before it is sent a string message.
  if (name == nullptr || !objc::is_kind_of(name, objc::cls<"NSString">())) return false;
  auto is = [&](NSString *known) {
    return objc::send<BOOL>(name, objc::sel<"isEqualToString:">(), known) != NO;
  };
  // Calibrated and device names give the same model; the difference survives only in the name
  // DescribeLayout sets.
  if (is(NSCalibratedRGBColorSpace) || is(NSDeviceRGBColorSpace)) {
    model = imaging::ColorModel::RGB;
  } else if (is(NSCalibratedWhiteColorSpace) || is(NSDeviceWhiteColorSpace)) {
    model = imaging::ColorModel::Gray;
  } else if (is(NSDeviceCMYKColorSpace)) {
    model = imaging::ColorModel::CMYK;
  } else {
    return false;
  }
  return true;
}

// Nil planes, or a nil first plane, ask for memory of the representation's own; otherwise every
// plane the layout has must be given. Answers false for a partly given list.
bool PlanesAskForMemory(std::uint8_t *const *planes, const PixelLayout &layout, bool &allocate) {
  allocate = planes == nullptr || planes[0] == nullptr;
  if (allocate) return true;
  // Plane 0 is already known to be set. A meshed layout has one plane, so the loop does not run
  // and a one-entry array is enough; planar RGBA reads entries 1 to 3.
  for (int i = 1; i < layout.plane_count(); ++i) {
    if (planes[i] == nullptr) return false;
  }
  return true;
}

void DescribeLayout(id self, const PixelLayout &layout, id color_space_name) {
  appkit::RepAttributes &a = appkit::AttributesOf(self);
  a.pixels_wide = layout.width;
  a.pixels_high = layout.height;
  a.bits_per_sample = layout.bits_per_sample;
  a.has_alpha = layout.has_alpha ? YES : NO;
  a.opaque = layout.has_alpha ? NO : YES;
  // One point per pixel: 300 by 200 pixels give a size of 300 by 200 points.
  a.size = NSMakeSize(float(layout.width), float(layout.height));
  objc::send<void>(self, objc::sel<"setColorSpaceName:">(), color_space_name);
}

id InitWithPlanes(id self, SEL, std::uint8_t **planes, int width, int height, int bits_per_sample,
                  int samples_per_pixel, BOOL has_alpha, BOOL planar, id color_space_name,
                  int bytes_per_row, int bits_per_pixel) {
  // The RGB here only fills the field until ModelForColorSpace overwrites it.
  appkit::PlaneRequest request{
      width,           height,       bits_per_sample,          samples_per_pixel,
      has_alpha != NO, planar != NO, imaging::ColorModel::RGB, bytes_per_row,
      bits_per_pixel};
  PixelLayout layout;
  bool allocate = false;
  // The order matters: the sample count is checked against the model, and the plane list against
  // the finished layout. For 8-bit RGBA, 10 pixels wide, samplesPerPixel must be 4, and a
  // bytesPerRow of 0 becomes 40.
  if (!ModelForColorSpace(color_space_name, request.model) ||
      !appkit::LayoutFromRequest(request, layout) ||
      !PlanesAskForMemory(planes, layout, allocate)) {
    return Refuse(self);
  }
  // Given planes are used in place, not copied, so the caller must keep them alive as long as the
  // representation uses them.
  std::unique_ptr<BitmapStore> store =
      allocate ? appkit::AllocateStore(layout) : appkit::StoreOverPlanes(layout, planes);
  if (store == nullptr) return Refuse(self);
  Install(self, std::move(store));
  DescribeLayout(self, layout, color_space_name);
  return self;
}

// The store whose pixels are there (decoded now if they were waiting) and are its own to be
// written through the pointers these methods hand out, or nil.
BitmapStore *StoreWithWritablePixels(id self) {
  BitmapStore *store = StoreOf(self);
  return store != nullptr && appkit::EnsureWritablePixels(*store) ? store : nullptr;
}

std::uint8_t *BitmapData(id self, SEL) {
  BitmapStore *store = StoreWithWritablePixels(self);
  return store != nullptr ? store->planes[0] : nullptr;
}

// Writes kMaxPlanes entries whatever the layout, so the array needs room for five pointers. Meshed
// pixels give one pointer and four nils; a failed decode or copy gives five nils.
void GetPlanes(id self, SEL, std::uint8_t **planes) {
  if (planes == nullptr) return;
  BitmapStore *store = StoreWithWritablePixels(self);
  for (int i = 0; i < appkit::kMaxPlanes; ++i) {
    planes[i] = store != nullptr ? store->planes[i] : nullptr;
  }
}

// Layout facts; zero for a representation no initialiser has filled.
template <class T>
T LayoutFact(id self, T PixelLayout::*field) {
  // Does not touch the pixels, so asking a waiting representation for its layout causes no decode.
  BitmapStore *store = StoreOf(self);
  return store != nullptr ? store->layout.*field : T{};
}

int BytesPerRow(id self, SEL) { return LayoutFact(self, &PixelLayout::bytes_per_row); }
int BitsPerPixel(id self, SEL) { return LayoutFact(self, &PixelLayout::bits_per_pixel); }
int SamplesPerPixel(id self, SEL) { return LayoutFact(self, &PixelLayout::samples_per_pixel); }
BOOL IsPlanar(id self, SEL) { return LayoutFact(self, &PixelLayout::planar) ? YES : NO; }

int NumberOfPlanes(id self, SEL) {
  BitmapStore *store = StoreOf(self);
  return store != nullptr ? store->layout.plane_count() : 0;
}

// Zero means either no alpha or premultiplied alpha. The planes initialiser marks alpha as
// premultiplied, so its representations answer 0.
unsigned BitmapFormat(id self, SEL) {
  BitmapStore *store = StoreOf(self);
  if (store == nullptr || !store->layout.has_alpha || store->layout.premultiplied) return 0;
  return NSAlphaNonpremultipliedBitmapFormat;
}

BOOL GetPixels(id self, SEL, imaging::Bitmap *out) {
  BitmapStore *store = StoreOf(self);
  if (store == nullptr) return NO;
  // A null `out` only asks whether there is a store; nothing is decoded, so a later call for the
  // pixels can still fail.
  if (out == nullptr) return YES;
  return appkit::BitmapFromStore(*store, *out) ? YES : NO;
}

}  // namespace

namespace appkit {

Class BitmapRepClass() { return bitmap_class; }

BitmapStore *StoreOfBitmap(id representation) {
  return objc::is_kind_of(representation, bitmap_class) ? StoreOf(representation) : nullptr;
}

bool AdoptBitmap(id representation, const imaging::Bitmap &bitmap, bool borrowed) {
  std::unique_ptr<BitmapStore> store = StoreOverBitmap(bitmap);
  if (store == nullptr) return false;
  // When false, writes through bitmapData go straight into the pixels shared with `bitmap`; when
  // true, the first request for writable pixels copies them.
  store->borrowed = borrowed;
  Install(representation, std::move(store));
  DescribeFromBitmap(representation, bitmap);
  return true;
}

bool PixelsForDrawing(id representation, double need_width, double need_height,
                      DrawingPixels &out) {
  BitmapStore *store =
      objc::is_kind_of(representation, bitmap_class) ? StoreOf(representation) : nullptr;
  if (store == nullptr) {
    if (!RepresentationPixels(representation, out.bitmap)) return false;
    out.content_width = out.bitmap.width;
    out.content_height = out.bitmap.height;
    return true;
  }
  int denom = 1;
  if (!DrawingBitmapFromStore(*store, need_width, need_height, out.bitmap, denom)) return false;
  // Divided as doubles because a scaled decode rounds its sides up: 1001 pixels at a denominator
  // of 8 decode to 126 columns, but the content is 125.125 wide.
  out.content_width = double(store->layout.width) / denom;
  out.content_height = double(store->layout.height) / denom;
  return true;
}

id NewPendingRepresentation(const imaging::Bitmap &shape, std::unique_ptr<PendingDecode> pending) {
  // Made before the object, so running out of memory here leaves nothing to release.
  std::unique_ptr<BitmapStore> store = PendingStore(shape, std::move(pending));
  if (store == nullptr) return nullptr;
  id made = objc::send<id>(objc::send<id>(bitmap_class, objc::sel<"alloc">()), objc::sel<"init">());
  if (made == nullptr) return nullptr;
  Install(made, std::move(store));
  DescribeFromBitmap(made, shape);
  return made;
}

id NewBitmapRepresentation(const imaging::Bitmap &bitmap) {
  return NewRepresentationOver(bitmap, false);
}

id NewRepresentationOver(const imaging::Bitmap &bitmap, bool borrowed) {
  if (!imaging::bitmap_readable(bitmap)) return nullptr;
  id made = objc::send<id>(objc::send<id>(bitmap_class, objc::sel<"alloc">()), objc::sel<"init">());
  // A nil `made` skips adoption and is returned as it is; a successful adoption returns the new
  // object, owned by the caller.
  if (made == nullptr || AdoptBitmap(made, bitmap, borrowed)) return made;
  return Refuse(made);
}

void RegisterBitmapRepClass() {
  Class base = ImageRepClass();
  // The type strings place arguments in four-byte slots, with self at 0, the selector at 4 and the
  // first argument at 8. A changed signature needs its string changed to match.
  bitmap_class = cf::DefineClass(
      {"NSBitmapImageRep",
       base,
       bitmap_slot.Reserve(base),
       {
           {"initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
            "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:",
            cf::Imp(InitWithPlanes), "@48@0:4^*8i12i16i20i24c28c32@36i40i44"},
           {"dealloc", cf::Imp(BitmapDealloc), "v8@0:4"},
           {"bitmapData", cf::Imp(BitmapData), "^C8@0:4"},
           {"getBitmapDataPlanes:", cf::Imp(GetPlanes), "v12@0:4^*8"},
           {"bytesPerRow", cf::Imp(BytesPerRow), "i8@0:4"},
           {"bitsPerPixel", cf::Imp(BitsPerPixel), "i8@0:4"},
           {"samplesPerPixel", cf::Imp(SamplesPerPixel), "i8@0:4"},
           {"numberOfPlanes", cf::Imp(NumberOfPlanes), "i8@0:4"},
           {"isPlanar", cf::Imp(IsPlanar), "c8@0:4"},
           {"bitmapFormat", cf::Imp(BitmapFormat), "I8@0:4"},
           {"qvx_getPixels:", cf::Imp(GetPixels), "c12@0:4^v8"},
       },
       {}});
  RegisterBuiltInRepClass(bitmap_class);
}

}  // namespace appkit
