// How an NSImageQVX object comes to hold an image and lets go of it. Word 0 owns exactly one
// reference on the image; an image stored here comes straight from alloc plus init.
#include <utility>

#include "AppKit/AppKit.h"
#include "classes/image_rows.h"
#include "core/cocoa_new.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"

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
    objc::Retained<> image = make_image();
    if (!image) return;
    AdoptImage(self, std::move(image));
    result = 1;
  });
  return result;
}

Class ImageClass() { return objc::cls<"NSImage">(); }

id GeneralPasteboard() {
  return objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">());
}

}  // namespace

void ImageDestructor(REALobject self) {
  EnsureCocoaEnvironment();
  PooledGuardedCall([&] { ReleaseHeldObject(self); });
  HeldObject(self) = nullptr;
}

// Made for a new, empty object. Run on one that already holds an image, it lets that image go
// first, as the initialisers do, instead of leaking it.
void ImageConstructor(REALobject self) {
  if (HeldObject(self) != nullptr) ImageDestructor(self);
  // Held without a registry entry.
  PooledGuardedCall([&] { AdoptImage(self, AllocInit<"init">(ImageClass()), Listing::kUnlisted); });
}

RBBoolean ImageInitWithSize(REALobject self, double width, double height) {
  return InitialiseImage(
      self, [&] { return AllocInit<"initWithSize:">(ImageClass(), NarrowedSize(width, height)); });
}

void ImageConstructorWithSize(REALobject self, double width, double height) {
  ImageInitWithSize(self, width, height);
}

RBBoolean ImageInitWithContentsOfFile(REALobject self, REALfolderItem file) {
  return InitialiseImage(self, [&]() -> objc::Retained<> {
    id url = NSURLFromFolderItem(file);
    if (url == nullptr) return {};
    return AllocInit<"initWithContentsOfURL:">(ImageClass(), url);
  });
}

RBBoolean ImageInitWithContentsOfURL(REALobject self, REALstring url_text) {
  return InitialiseImage(self, [&]() -> objc::Retained<> {
    id url = NSURLFromString(url_text);
    if (url == nullptr) return {};
    return AllocInit<"initWithContentsOfURL:">(ImageClass(), url);
  });
}

RBBoolean ImageInitWithData(REALobject self, REALstring data_bytes) {
  return InitialiseImage(self, [&]() -> objc::Retained<> {
    id data = NSDataFromString(data_bytes);
    if (data == nullptr) return {};
    return AllocInit<"initWithData:">(ImageClass(), data);
  });
}

RBBoolean ImageInitWithDataIgnoringOrientation(REALobject self, REALstring data_bytes) {
  return InitialiseImage(self, [&]() -> objc::Retained<> {
    id data = NSDataFromString(data_bytes);
    if (data == nullptr) return {};
    return AllocInit<"initWithDataIgnoringOrientation:">(ImageClass(), data);
  });
}

RBBoolean ImageInitWithPasteboard(REALobject self) {
  return InitialiseImage(self, [&]() -> objc::Retained<> {
    id pasteboard = GeneralPasteboard();
    if (pasteboard == nullptr) return {};
    return AllocInit<"initWithPasteboard:">(ImageClass(), pasteboard);
  });
}

RBBoolean ImageInitWithIconRef(REALobject self, int32_t icon_handle) {
  return InitialiseImage(self, [&] {
    auto icon = reinterpret_cast<void *>(static_cast<intptr_t>(icon_handle));
    return AllocInit<"initWithIconRef:">(ImageClass(), icon);
  });
}

void ImageConstructorWithData(REALobject self, REALstring data) { ImageInitWithData(self, data); }

void ImageConstructorWithFile(REALobject self, REALfolderItem file) {
  ImageInitWithContentsOfFile(self, file);
}

REALobject ImageNamed(REALstring name) {
  REALobject result = nullptr;
  EnsureCocoaEnvironment();
  PooledGuardedCall([&] {
    id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"imageNamed:">(),
                              NSStringFromString(name));
    result = WrapperForImage(image);
  });
  return result;
}

RBBoolean ImageCanInitWithPasteboard() {
  RBBoolean result = 0;
  EnsureCocoaEnvironment();
  PooledGuardedCall([&] {
    BOOL answer = objc::send<BOOL>(objc::cls<"NSImage">(), objc::sel<"canInitWithPasteboard:">(),
                                   GeneralPasteboard());
    result = answer;
  });
  return result;
}
