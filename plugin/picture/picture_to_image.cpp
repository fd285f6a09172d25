// A new image made from a host picture and an optional mask picture: colour from the picture,
// alpha 255 minus the mask's red byte, colour premultiplied by that alpha.
#include "picture/picture_to_image.h"

#include <cstdint>

#include "AppKit/AppKit.h"
#include "core/cocoa_new.h"
#include "picture/pixel_buffer.h"
#include "picture/pixel_copy.h"

namespace {

// A picture lock given back when the scope ends, also when a Cocoa message raised meanwhile.
struct ScopedLock {
  PixelBuffer buffer;
  bool locked = false;
  ~ScopedLock() {
    if (locked) UnlockPicturePixels(buffer);
  }
};

// The owned new representation, or nil.
objc::Retained<> NewBitmap(int32_t width, int32_t height, bool with_mask) {
  return AllocInit<
      "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
      "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:">(
      objc::cls<"NSBitmapImageRep">(), static_cast<unsigned char **>(nullptr), int{width},
      int{height}, int{8}, int{with_mask ? 4 : 3}, BOOL{with_mask ? YES : NO}, BOOL{NO},
      static_cast<id>(NSCalibratedRGBColorSpace), int{0}, int{0});
}

// Copies the pixels into the representation in the layout Cocoa answers. False, writing
// nothing, when it answers no pixel memory or a layout that cannot hold the pixels: fewer bytes
// a pixel than samples, or rows shorter than their pixels.
bool CopyPixels(id rep, const PixelBuffer &picture, const PixelBuffer *mask) {
  auto *out = objc::send<unsigned char *>(rep, objc::sel<"bitmapData">());
  int32_t out_row_bytes = objc::send<int>(rep, objc::sel<"bytesPerRow">());
  int32_t step = objc::send<int>(rep, objc::sel<"bitsPerPixel">()) / 8;
  int32_t samples = mask == nullptr ? 3 : 4;
  if (out == nullptr || step < samples || int64_t{out_row_bytes} < int64_t{picture.width} * step) {
    return false;
  }
  PixelRows source{picture.baseAddr, picture.rowBytes};
  if (mask == nullptr) {
    CopyColourRows(source, out, out_row_bytes, step, picture.width, picture.height);
  } else {
    CopyMaskedRows(source, PixelRows{mask->baseAddr, mask->rowBytes}, out, out_row_bytes, step,
                   picture.width, picture.height);
  }
  return true;
}

}  // namespace

objc::Retained<> ImageFromPicture(REALpicture picture, REALpicture mask) {
  if (picture == nullptr) return {};
  ScopedLock a;
  a.locked = LockPicturePixels(a.buffer, picture, true);
  if (!a.locked) return {};
  ScopedLock b;
  if (mask != nullptr) {
    b.locked = LockPicturePixels(b.buffer, mask, true);
    if (!b.locked) return {};
    if (a.buffer.width != b.buffer.width || a.buffer.height != b.buffer.height) return {};
  }
  objc::Retained<> rep = NewBitmap(a.buffer.width, a.buffer.height, mask != nullptr);
  if (!rep) return {};
  if (!CopyPixels(rep.get(), a.buffer, mask != nullptr ? &b.buffer : nullptr)) return {};
  NSSize size = NSMakeSize(static_cast<float>(a.buffer.width), static_cast<float>(a.buffer.height));
  objc::Retained<> image = AllocInit<"initWithSize:">(objc::cls<"NSImage">(), size);
  if (image) objc::send<void>(image.get(), objc::sel<"addRepresentation:">(), rep.get());
  return image;  // the representation is released, then B and A are unlocked
}
