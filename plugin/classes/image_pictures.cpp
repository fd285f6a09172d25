// The rows of NSImageQVX that meet host pictures and graphics contexts: initialising from a
// picture, copying the image out as pictures, drawing into a Core Graphics context. The work
// is the picture layer's; each row brackets it and reads or stores word 0.
#include <cstdint>
#include <utility>

#include "classes/image_rows.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"
#include "picture/draw_context.h"
#include "picture/image_to_picture.h"
#include "picture/picture_to_image.h"

namespace {

void *Port(int32_t cgcontext) { return reinterpret_cast<void *>(static_cast<intptr_t>(cgcontext)); }

template <class Render>
REALpicture PictureRow(REALobject self, Render render) {
  REALpicture result = nullptr;
  PooledGuardedCall([&] { result = render(HeldObject(self)); });
  return result;
}

}  // namespace

// The image made from the picture is held without a registry entry.
RBBoolean ImageInitWithPicture(REALobject self, REALpicture picture, REALpicture mask) {
  RBBoolean result = 0;
  EnsureCocoaEnvironment();
  ImageDestructor(self);
  PooledGuardedCall([&] {
    objc::Retained<> image = ImageFromPicture(picture, mask);
    if (!image) return;
    AdoptImage(self, std::move(image), Listing::kUnlisted);
    result = 1;
  });
  return result;
}

void ImageConstructorWithPicture(REALobject self, REALpicture picture, REALpicture mask) {
  ImageInitWithPicture(self, picture, mask);
}

REALpicture ImageCopyPicture(REALobject self) { return PictureRow(self, PictureFromImage); }
REALpicture ImageCopyMask(REALobject self) { return PictureRow(self, MaskFromImage); }
REALpicture ImageCopyPictureWithMask(REALobject self) {
  return PictureRow(self, PictureWithMaskFromImage);
}

RBBoolean ImageDrawIntoCGContextAtRect(REALobject self, int32_t cgcontext, double x, double y,
                                       double w, double h, double source_x, double source_y,
                                       double source_w, double source_h, int32_t operation,
                                       double fraction) {
  RBBoolean result = 0;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    result = DrawImageInContext(image, Port(cgcontext), operation, x, y, w, h, source_x, source_y,
                                source_w, source_h, fraction)
                 ? 1
                 : 0;
  });
  return result;
}

RBBoolean ImageDrawIntoCGContextAtPoint(REALobject self, int32_t cgcontext, double x, double y,
                                        double sx, double sy, double source_w, double source_h,
                                        int32_t operation, double fraction) {
  RBBoolean result = 0;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    result = DrawImageAtPointInContext(image, Port(cgcontext), operation, x, y, sx, sy, source_w,
                                       source_h, fraction)
                 ? 1
                 : 0;
  });
  return result;
}
