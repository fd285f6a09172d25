// The rows of NSImageRepQVX over the representation in word 0 (nil for an object made by host
// code: the runtime answers zero then, and setters have no effect).
#include "classes/imagerep_rows.h"
#include "Foundation/Foundation.h"
#include "classes/message_rows.h"
#include "core/conversions.h"
#include "core/guarded_call.h"
#include "family/instance.h"

namespace {

// Holds the one setSize: send for both size setters. It has no guard of its own, so a caller must
// already be inside GuardedCall, as both callers here are.
void SendSize(REALobject self, double width, double height) {
  objc::send<void>(HeldObject(self), objc::sel<"setSize:">(), NarrowedSize(width, height));
}

}  // namespace

int32_t ImageRepBitsPerSample(REALobject self) { return IntegerRow<"bitsPerSample">(self); }
void ImageRepSetBitsPerSample(REALobject self, int32_t value) {
  SetIntegerRow<"setBitsPerSample:">(self, value);
}
int32_t ImageRepPixelsWide(REALobject self) { return IntegerRow<"pixelsWide">(self); }
void ImageRepSetPixelsWide(REALobject self, int32_t value) {
  SetIntegerRow<"setPixelsWide:">(self, value);
}
int32_t ImageRepPixelsHigh(REALobject self) { return IntegerRow<"pixelsHigh">(self); }
void ImageRepSetPixelsHigh(REALobject self, int32_t value) {
  SetIntegerRow<"setPixelsHigh:">(self, value);
}

// The CFString conversion also takes the NSString that colorSpaceName answers, since the two types
// are bridged. A nil name, or a message that raises, leaves the result nil.
REALstring ImageRepColorSpaceName(REALobject self) {
  REALstring result = nullptr;
  GuardedCall([&] {
    result = StringFromCFString(objc::send<id>(HeldObject(self), objc::sel<"colorSpaceName">()));
  });
  return result;
}

// A nil host string becomes a nil NSString and is still sent. The converted name is autoreleased,
// so nothing is released here.
void ImageRepSetColorSpaceName(REALobject self, REALstring name) {
  GuardedCall([&] {
    objc::send<void>(HeldObject(self), objc::sel<"setColorSpaceName:">(), NSStringFromString(name));
  });
}

RBBoolean ImageRepHasAlpha(REALobject self) { return BoolRow<"hasAlpha">(self); }
void ImageRepSetAlpha(REALobject self, RBBoolean value) { SetBoolRow<"setAlpha:">(self, value); }
RBBoolean ImageRepIsOpaque(REALobject self) { return BoolRow<"isOpaque">(self); }
void ImageRepSetOpaque(REALobject self, RBBoolean value) { SetBoolRow<"setOpaque:">(self, value); }

void ImageRepSetSize(REALobject self, double width, double height) {
  GuardedCall([&] { SendSize(self, width, height); });
}

// The nil test comes first, so an object with no representation answers 0.0 without a
// structure-returning message being sent to nil.
double ImageRepHeight(REALobject self) {
  double result = 0.0;
  if (HeldObject(self) == nullptr) return result;
  GuardedCall([&] { result = objc::send<NSSize>(HeldObject(self), objc::sel<"size">()).height; });
  return result;
}

double ImageRepWidth(REALobject self) {
  double result = 0.0;
  if (HeldObject(self) == nullptr) return result;
  GuardedCall([&] { result = objc::send<NSSize>(HeldObject(self), objc::sel<"size">()).width; });
  return result;
}

// The answer is a snapshot: a new NSSizeQVX with its own copy of both numbers. Changing it leaves
// the representation alone until it is assigned back through ImageRepSetSizeObject.
REALobject ImageRepSizeObject(REALobject self) {
  REALobject result = nullptr;
  GuardedCall([&] {
    NSSize size = objc::send<NSSize>(HeldObject(self), objc::sel<"size">());
    result = NewSizeObject(size.width, size.height);
  });
  return result;
}

void ImageRepSetSizeObject(REALobject self, REALobject size_object) {
  GuardedCall([&] {
    family::SizeData size = SizeFromSizeObject(size_object);
    SendSize(self, size.width, size.height);
  });
}

// The question goes to the NSImageRep class, so no object is needed. A nil string is passed on as
// nil data.
RBBoolean ImageRepCanInitWithData(REALstring data) {
  RBBoolean result = 0;
  PooledGuardedCall([&] {
    BOOL answer = objc::send<BOOL>(objc::cls<"NSImageRep">(), objc::sel<"canInitWithData:">(),
                                   NSDataFromString(data));
    result = answer ? 1 : 0;
  });
  return result;
}
