// An NSImageQVX object's image made from a host picture and an optional mask picture: colour
// from the picture, alpha 255 minus the mask's red byte, colour premultiplied by that alpha.
#include <cstdint>
#include <utility>

#include "AppKit/AppKit.h"
#include "classes/image_rows.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"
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

// An owned Cocoa reference released when the scope ends, unless handed on.
struct ScopedReference {
  id object = nullptr;
  ~ScopedReference() {
    if (object != nullptr) objc::send<void>(object, objc::sel<"release">());
  }
  id take() { return std::exchange(object, nullptr); }
};

// The owned new representation, or nil. Should the initialiser raise, the allocated object is
// released on the way out.
id NewBitmap(int32_t width, int32_t height, bool with_mask) {
  ScopedReference rep{objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">())};
  rep.object = objc::send<id>(
      rep.object,
      objc::sel<"initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:">(),
      static_cast<unsigned char **>(nullptr), int{width}, int{height}, int{8},
      int{with_mask ? 4 : 3}, BOOL{with_mask ? YES : NO}, BOOL{NO},
      static_cast<id>(NSCalibratedRGBColorSpace), int{0}, int{0});
  return rep.take();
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

// The image the initialiser takes on, made from the picture and mask; answers the owned new
// image, or nil.
id ImageFromPicture(REALpicture picture, REALpicture mask) {
  if (picture == nullptr) return nullptr;
  ScopedLock a;
  a.locked = LockPicturePixels(a.buffer, picture, true);
  if (!a.locked) return nullptr;
  ScopedLock b;
  if (mask != nullptr) {
    b.locked = LockPicturePixels(b.buffer, mask, true);
    if (!b.locked) return nullptr;
    if (a.buffer.width != b.buffer.width || a.buffer.height != b.buffer.height) return nullptr;
  }
  ScopedReference rep{NewBitmap(a.buffer.width, a.buffer.height, mask != nullptr)};
  if (rep.object == nullptr) return nullptr;
  if (!CopyPixels(rep.object, a.buffer, mask != nullptr ? &b.buffer : nullptr)) return nullptr;
  NSSize size = NSMakeSize(static_cast<float>(a.buffer.width), static_cast<float>(a.buffer.height));
  ScopedReference image{objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">())};
  image.object = objc::send<id>(image.object, objc::sel<"initWithSize:">(), size);
  if (image.object != nullptr) {
    objc::send<void>(image.object, objc::sel<"addRepresentation:">(), rep.object);
  }
  return image.take();  // the representation is released, then B and A are unlocked
}

}  // namespace

RBBoolean ImageInitWithPicture(REALobject self, REALpicture picture, REALpicture mask) {
  RBBoolean result = 0;
  EnsureCocoaEnvironment();
  ImageDestructor(self);
  PooledGuardedCall([&] {
    id image = ImageFromPicture(picture, mask);
    if (image == nullptr) return;
    HeldObject(self) = image;
    result = 1;
  });
  return result;
}

void ImageConstructorWithPicture(REALobject self, REALpicture picture, REALpicture mask) {
  ImageInitWithPicture(self, picture, mask);
}
