// NSImage: its size, its representations and its validity. Loading from data, files, URLs,
// the pasteboard and icons, and names, live in their own files.
//
// Size: an image made with -init or with a zero size takes its size from its first
// representation (points); a non-zero size given to -initWithSize: or -setSize: is kept as
// given (negative and NaN too). -isValid is YES when a representation can give pixels, or when
// the size is positive in both directions (the image can be drawn into), as Cocoa's.
#include <cmath>

#include "AppKit/NSImage.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "fault/fault.h"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

cf::IvarSlot<appkit::ImageIvars> image_slot;
Class image_class = nullptr;

id ImageAlloc(id self, SEL) {
  if (qvx_fault_hit("appkit.image.alloc")) return nullptr;
  return class_createInstance(cf::AsClass(self), 0);
}

void SetImageSize(id self, SEL, NSSize size) {
  appkit::ImageIvars &i = image_slot.Of(self);
  i.size = size;
  i.size_set = !(size.width == 0 && size.height == 0);
}

id InitWithSize(id self, SEL, NSSize size) {
  SetImageSize(self, nullptr, size);
  return self;
}

id ImageInit(id self, SEL) { return InitWithSize(self, nullptr, NSZeroSize); }

void ImageDealloc(id self, SEL) {
  appkit::ForgetImageName(self);
  appkit::ReleaseImageAttributes(self);
  appkit::ImageIvars &i = image_slot.Of(self);
  objc_release(i.representations);
  objc_release(i.name);
  objc::send_super<void>(self, image_class, objc::sel<"dealloc">());
}

unsigned RepCount(id self) {
  return objc::send<unsigned>(image_slot.Of(self).representations, objc::sel<"count">());
}
id RepAt(id self, unsigned index) {
  return objc::send<id>(image_slot.Of(self).representations, objc::sel<"objectAtIndex:">(), index);
}

NSSize ImageSize(id self, SEL) {
  const appkit::ImageIvars &i = image_slot.Of(self);
  if (i.size_set || RepCount(self) == 0) return i.size;
  return objc::send<NSSize>(RepAt(self, 0), objc::sel<"size">());
}

// A snapshot, so that callers may change the image while walking the list. Never nil: a list
// that cannot be made raises NSMallocException, as Cocoa does, so that no caller takes a
// failure for an image without representations.
id Representations(id self, SEL) {
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  if (list == nullptr)
    objc::raise("NSMallocException", "-[NSImage representations]: out of memory");
  for (unsigned n = RepCount(self), k = 0; k < n; ++k) {
    objc::send<void>(list, objc::sel<"addObject:">(), RepAt(self, k));
  }
  return list;
}

void AddRepresentation(id self, SEL, id rep) {
  if (rep == nullptr) return;
  if (!objc::is_kind_of(rep, objc::cls<"NSImageRep">())) {
    objc::raise("NSInvalidArgumentException", "-[NSImage addRepresentation:]: not an NSImageRep");
  }
  if (!appkit::AttachRepresentation(self, rep)) {
    objc::raise("NSMallocException", "-[NSImage addRepresentation:]: out of memory");
  }
}

void RemoveRepresentation(id self, SEL, id rep) {
  if (rep == nullptr) return;
  objc::send<void>(image_slot.Of(self).representations, objc::sel<"removeObjectIdenticalTo:">(),
                   rep);
}

BOOL IsValid(id self, SEL) {
  for (unsigned n = RepCount(self), k = 0; k < n; ++k) {
    if (appkit::RepresentationHasPixels(RepAt(self, k))) return YES;
  }
  NSSize size = ImageSize(self, nullptr);
  return size.width > 0 && size.height > 0 ? YES : NO;
}

}  // namespace

namespace appkit {

ImageIvars &IvarsOf(id image) { return image_slot.Of(image); }
Class ImageClass() { return image_class; }

std::vector<id> RepresentationList(id image) {
  std::vector<id> reps;
  for (unsigned n = RepCount(image), k = 0; k < n; ++k) reps.push_back(RepAt(image, k));
  return reps;
}

bool AttachRepresentation(id image, id rep) {
  ImageIvars &i = image_slot.Of(image);
  if (i.representations == nullptr) {
    i.representations = objc::send<id>(
        objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"alloc">()), objc::sel<"init">());
    if (i.representations == nullptr) return false;
  }
  for (unsigned n = RepCount(image), k = 0; k < n; ++k) {
    if (RepAt(image, k) == rep) return true;
  }
  objc::send<void>(i.representations, objc::sel<"addObject:">(), rep);
  return true;
}

id FinishImageInit(id self, std::vector<objc::Retained<>> &reps) {
  bool ok = !reps.empty();
  for (std::size_t k = 0; ok && k < reps.size(); ++k)
    ok = AttachRepresentation(self, reps[k].get());
  reps.clear();
  if (ok) return self;
  objc_release(self);
  return nullptr;
}

void RegisterImageClass() {
  Class root = objc_getClass("NSObject");
  image_class =
      cf::DefineClass({"NSImage",
                       root,
                       image_slot.Reserve(root),
                       {
                           {"init", cf::Imp(ImageInit), "@8@0:4"},
                           {"initWithSize:", cf::Imp(InitWithSize), "@16@0:4{_NSSize=ff}8"},
                           {"dealloc", cf::Imp(ImageDealloc), "v8@0:4"},
                           {"size", cf::Imp(ImageSize), "{_NSSize=ff}8@0:4"},
                           {"setSize:", cf::Imp(SetImageSize), "v16@0:4{_NSSize=ff}8"},
                           {"representations", cf::Imp(Representations), "@8@0:4"},
                           {"addRepresentation:", cf::Imp(AddRepresentation), "v12@0:4@8"},
                           {"removeRepresentation:", cf::Imp(RemoveRepresentation), "v12@0:4@8"},
                           {"isValid", cf::Imp(IsValid), "c8@0:4"},
                       },
                       {
                           {"alloc", cf::Imp(ImageAlloc), "@8@0:4"},
                       }});
}

}  // namespace appkit
