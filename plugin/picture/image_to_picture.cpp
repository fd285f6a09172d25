// The object's image rendered once into a new 32-bit graphics world, through a Core Graphics
// bitmap context over the world's own pixels, and handed to the host as a picture, a mask
// picture, or both.
#include "picture/image_to_picture.h"

#include <cmath>

#include "AppKit/NSGraphics.h"
#include "CoreGraphics/CoreGraphics.h"
#include "Foundation/Foundation.h"
#include "family/host_entries.h"
#include "family/host_ref.h"
#include "picture/draw_context.h"
#include "picture/pixel_buffer.h"

namespace {

// w or h with the fraction cut off. A size past the 32-bit range (a huge or infinite image)
// saturates instead of overflowing; it is then too large for a world's bounds.
int32_t TruncatedCount(double value) {
  if (value >= 2147483647.0) return 2147483647;
  return static_cast<int32_t>(std::trunc(value));
}

// What the method does with the rendered world before it is disposed of.
using OwnStep = REALpicture (*)(GWorldPtr world, int32_t width, int32_t height);

// Releases what one rendering took, on every path: the bitmap context, the colour space, the
// pixel lock and the graphics world, in that order.
struct RenderBuffer {
  GWorldPtr world = nullptr;
  PixMapHandle pixmap = nullptr;
  bool locked = false;
  CGColorSpaceRef space = nullptr;
  CGContextRef context = nullptr;

  void ReleaseContext() {
    if (context != nullptr) CGContextRelease(context);
    context = nullptr;
  }
  void Unlock() {
    if (locked) UnlockPixels(pixmap);
    locked = false;
    if (space != nullptr) CGColorSpaceRelease(space);
    space = nullptr;
  }
  ~RenderBuffer() {
    ReleaseContext();
    Unlock();
    if (world != nullptr) DisposeGWorld(world);
  }
};

// Renders the image once into a new world and hands the world to the step; nil when the image
// is not valid, has no positive size, or cannot be rendered.
REALpicture RenderedPicture(id image, OwnStep own_step) {
  if (image == nullptr) return nullptr;
  if (!objc::send<BOOL>(image, objc::sel<"isValid">())) return nullptr;
  NSSize size = objc::send<NSSize>(image, objc::sel<"size">());
  double w = size.width;
  double h = size.height;
  if (!(w > 0 && h > 0)) return nullptr;
  int32_t width = TruncatedCount(w);
  int32_t height = TruncatedCount(h);
  Rect bounds;
  if (!WorldBounds(width, height, bounds)) return nullptr;  // the context would outgrow the world
  RenderBuffer buffer;
  if (NewGWorld(&buffer.world, 32, &bounds, nullptr, nullptr, 0) != 0) {
    buffer.world = nullptr;
    return nullptr;
  }
  buffer.pixmap = GetGWorldPixMap(buffer.world);
  if (!LockPixels(buffer.pixmap)) return nullptr;
  buffer.locked = true;
  buffer.space = CGColorSpaceCreateDeviceRGB();
  long row_bytes = GetPixRowBytes(buffer.pixmap);
  Ptr base = GetPixBaseAddr(buffer.pixmap);
  buffer.context = CGBitmapContextCreate(
      base, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8,
      static_cast<size_t>(row_bytes), buffer.space, uint32_t{kCGImageAlphaPremultipliedFirst});
  bool drawn = false;
  if (buffer.context != nullptr) {
    drawn = DrawImageInContext(image, buffer.context, int32_t{NSCompositeCopy}, 0, 0, w, h, 0, 0, w,
                               h, 1.0);
    buffer.ReleaseContext();
  }
  buffer.Unlock();
  return drawn ? own_step(buffer.world, width, height) : nullptr;
}

REALpicture PictureStep(GWorldPtr world, int32_t, int32_t) {
  return rb::REALBuildPictureFromGWorld(world, false);
}

REALpicture MaskStep(GWorldPtr world, int32_t, int32_t) { return MaskPictureFromAlpha(world); }

REALpicture PictureWithMaskStep(GWorldPtr world, int32_t width, int32_t height) {
  REALpicture picture = rb::REALBuildPictureFromGWorld(world, false);
  if (picture == nullptr) return nullptr;
  // The separate mask is given back once the host has drawn it into the picture's own.
  auto mask = rb::HostPicture::adopt(MaskPictureFromAlpha(world));
  AttachMaskToPicture(picture, mask.get(), width, height);
  return picture;
}

}  // namespace

REALpicture PictureFromImage(id image) { return RenderedPicture(image, PictureStep); }
REALpicture MaskFromImage(id image) { return RenderedPicture(image, MaskStep); }
REALpicture PictureWithMaskFromImage(id image) {
  return RenderedPicture(image, PictureWithMaskStep);
}
