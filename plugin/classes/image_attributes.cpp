// Thin rows over the simple attributes of the image in word 0: one Cocoa message each inside a
// plain guarded call. A nil image answers the neutral value (sent to nil, or tested first
// where a size object would otherwise be made or read).
#include <cstdint>

#include "Foundation/Foundation.h"
#include "classes/image_rows.h"
#include "classes/message_rows.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/host_entries.h"
#include "family/instance.h"

namespace {

// Word 0 of a wrapper argument; nil for a nil argument.
id HeldOrNil(REALobject wrapper) { return wrapper != nullptr ? HeldObject(wrapper) : nullptr; }

NSSize ImageSize(id image) { return objc::send<NSSize>(image, objc::sel<"size">()); }

// The NSColor a colour wrapper holds, read through its Handle and vouched for by the registry;
// false for an object that is no colour wrapper or holds no colour.
bool ColorHeldBy(REALobject wrapper, id &color) {
  int32_t handle = 0;
  if (!rb::REALGetPropValueInt(wrapper, "Handle", &handle) || handle == 0) return false;
  id held = reinterpret_cast<id>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
  if (HasRegistry() && RegisteredWrapper(held) != wrapper) return false;
  if (!objc::send<BOOL>(held, objc::sel<"isKindOfClass:">(), objc::cls<"NSColor">())) {
    return false;
  }
  color = held;
  return true;
}

}  // namespace

void ImageNSImageClass(REALobject) {}

int32_t ImageCacheMode(REALobject self) {
  int32_t result = 0;
  GuardedCall([&] {
    result = static_cast<int32_t>(objc::send<unsigned>(HeldObject(self), objc::sel<"cacheMode">()));
  });
  return result;
}

void ImageSetCacheMode(REALobject self, int32_t mode) {
  GuardedCall([&] {
    objc::send<void>(HeldObject(self), objc::sel<"setCacheMode:">(), static_cast<unsigned>(mode));
  });
}

void ImageCancelIncrementalLoad(REALobject self) { ActionRow<"cancelIncrementalLoad">(self); }
void ImageRecache(REALobject self) { ActionRow<"recache">(self); }
RBBoolean ImageIsTemplate(REALobject self) { return BoolRow<"isTemplate">(self); }
void ImageSetTemplate(REALobject self, RBBoolean value) { SetBoolRow<"setTemplate:">(self, value); }

REALobject ImageSizeObject(REALobject self) {
  REALobject result = nullptr;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    NSSize size = ImageSize(image);
    result = NewSizeObject(size.width, size.height);
  });
  return result;
}

void ImageSetSizeObject(REALobject self, REALobject size_object) {
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    family::SizeData size = SizeFromSizeObject(size_object);
    objc::send<void>(image, objc::sel<"setSize:">(), NarrowedSize(size.width, size.height));
  });
}

void ImageAddRepresentation(REALobject self, REALobject rep) {
  GuardedCall([&] {
    objc::send<void>(HeldObject(self), objc::sel<"addRepresentation:">(), HeldOrNil(rep));
  });
}

void ImageRemoveRepresentation(REALobject self, REALobject rep) {
  GuardedCall([&] {
    objc::send<void>(HeldObject(self), objc::sel<"removeRepresentation:">(), HeldOrNil(rep));
  });
}

REALobject ImageBackgroundColor(REALobject self) {
  REALobject result = nullptr;
  GuardedCall([&] {
    result = WrapperForColor(objc::send<id>(HeldObject(self), objc::sel<"backgroundColor">()));
  });
  return result;
}

// The value is a variant, so host code may assign any object to it. Nil stands for nil. An
// object counts as a colour only when its Handle names an NSColor and the registry holds this
// very object as that colour's wrapper (with no registry to ask, the NSColor alone decides), so
// that nothing but a colour is handed to Cocoa as one. Anything else (another class, a colour
// wrapper holding no colour) leaves the image as it was.
void ImageSetBackgroundColor(REALobject self, REALobject value) {
  GuardedCall([&] {
    id color = nullptr;
    if (value != nullptr && !ColorHeldBy(value, color)) return;
    objc::send<void>(HeldObject(self), objc::sel<"setBackgroundColor:">(), color);
  });
}

void ImageSetCacheDepthMatchesImageDepth(REALobject self, RBBoolean value) {
  SetBoolRow<"setCacheDepthMatchesImageDepth:">(self, value);
}
RBBoolean ImageCacheDepthMatchesImageDepth(REALobject self) {
  return BoolRow<"cacheDepthMatchesImageDepth">(self);
}
void ImageSetUsesEPSOnResolutionMismatch(REALobject self, RBBoolean value) {
  SetBoolRow<"setUsesEPSOnResolutionMismatch:">(self, value);
}
RBBoolean ImageUsesEPSOnResolutionMismatch(REALobject self) {
  return BoolRow<"usesEPSOnResolutionMismatch">(self);
}
void ImageSetPrefersColorMatch(REALobject self, RBBoolean value) {
  SetBoolRow<"setPrefersColorMatch:">(self, value);
}
RBBoolean ImagePrefersColorMatch(REALobject self) { return BoolRow<"prefersColorMatch">(self); }
void ImageSetMatchesOnMultipleResolution(REALobject self, RBBoolean value) {
  SetBoolRow<"setMatchesOnMultipleResolution:">(self, value);
}
RBBoolean ImageMatchesOnMultipleResolution(REALobject self) {
  return BoolRow<"matchesOnMultipleResolution">(self);
}
void ImageSetCachedSeparately(REALobject self, RBBoolean value) {
  SetBoolRow<"setCachedSeparately:">(self, value);
}
RBBoolean ImageIsCachedSeparately(REALobject self) { return BoolRow<"isCachedSeparately">(self); }
void ImageSetDataRetained(REALobject self, RBBoolean value) {
  SetBoolRow<"setDataRetained:">(self, value);
}
RBBoolean ImageIsDataRetained(REALobject self) { return BoolRow<"isDataRetained">(self); }
void ImageSetScalesWhenResized(REALobject self, RBBoolean value) {
  SetBoolRow<"setScalesWhenResized:">(self, value);
}
RBBoolean ImageScalesWhenResized(REALobject self) { return BoolRow<"scalesWhenResized">(self); }

// Nil (the empty host string) clears the name. Text that is not valid in its encoding names
// nothing: Cocoa is not asked, so that the image keeps its name and the answer is false.
RBBoolean ImageSetName(REALobject self, REALstring name) {
  RBBoolean result = 0;
  GuardedCall([&] {
    id text = NSStringFromString(name);
    if (name != nullptr && text == nullptr) return;
    result = objc::send<BOOL>(HeldObject(self), objc::sel<"setName:">(), text) ? 1 : 0;
  });
  return result;
}

REALstring ImageName(REALobject self) {
  REALstring result = nullptr;
  GuardedCall(
      [&] { result = StringFromCFString(objc::send<id>(HeldObject(self), objc::sel<"name">())); });
  return result;
}

void ImageSetSize(REALobject self, double width, double height) {
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    objc::send<void>(image, objc::sel<"setSize:">(), NarrowedSize(width, height));
  });
}

void ImageSetFlipped(REALobject self, RBBoolean value) { SetBoolRow<"setFlipped:">(self, value); }
RBBoolean ImageIsFlipped(REALobject self) { return BoolRow<"isFlipped">(self); }
RBBoolean ImageIsValid(REALobject self) { return BoolRow<"isValid">(self); }

double ImageHeight(REALobject self) {
  double result = 0.0;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image != nullptr) result = ImageSize(image).height;
  });
  return result;
}

double ImageWidth(REALobject self) {
  double result = 0.0;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image != nullptr) result = ImageSize(image).width;
  });
  return result;
}
