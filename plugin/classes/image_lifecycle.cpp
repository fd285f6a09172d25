// How an NSImageQVX object comes to hold an image and lets go of it. Word 0 owns exactly one
// reference on the image; an image stored here comes straight from alloc plus init.
#include "AppKit/AppKit.h"
#include "classes/image_rows.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "core/instance.h"

namespace {

// The initialiser shape: empty the receiver first, then store what the init message answers
// and enter it in the registry. make_image runs inside the pooled guarded call and answers an
// owned image, or nil.
template <class MakeImage>
RBBoolean InitialiseImage(REALobject self, MakeImage &&make_image) {
  RBBoolean result = 0;
  EnsureCocoaEnvironment();
  ImageDestructor(self);
  PooledGuardedCall([&] {
    id image = make_image();
    if (image == nullptr) return;
    HeldObject(self) = image;
    result = 1;
    RegistryAdd(self, image);
  });
  return result;
}

id AllocImage() { return objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()); }

}  // namespace

void ImageDestructor(REALobject self) {
  EnsureCocoaEnvironment();
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    RegistryRemove(image);
    objc::send<void>(image, objc::sel<"release">());
  });
  HeldObject(self) = nullptr;
}

void ImageConstructor(REALobject self) {
  PooledGuardedCall(
      [&] { HeldObject(self) = objc::send<id>(AllocImage(), objc::sel<"init">()); });
}

RBBoolean ImageInitWithSize(REALobject self, double width, double height) {
  return InitialiseImage(self, [&] {
    NSSize size = NSMakeSize(static_cast<float>(width), static_cast<float>(height));
    return objc::send<id>(AllocImage(), objc::sel<"initWithSize:">(), size);
  });
}

void ImageConstructorWithSize(REALobject self, double width, double height) {
  ImageInitWithSize(self, width, height);
}
