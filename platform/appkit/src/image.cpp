// NSImage, first slice: its size, and an empty list of representations.
#include "AppKit/NSImage.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "fault/fault.h"
#include "objc/send.hpp"

namespace {

struct ImageIvars {
  NSSize size;
};

cf::IvarSlot<ImageIvars> image_slot;

id ImageAlloc(id self, SEL) {
  if (qvx_fault_hit("appkit.image.alloc")) return nullptr;
  return class_createInstance(cf::AsClass(self), 0);
}

id InitWithSize(id self, SEL, NSSize size) {
  image_slot.Of(self).size = size;
  return self;
}

id ImageInit(id self, SEL) { return InitWithSize(self, nullptr, NSZeroSize); }

NSSize ImageSize(id self, SEL) { return image_slot.Of(self).size; }
void SetImageSize(id self, SEL, NSSize size) { image_slot.Of(self).size = size; }

// No representations until the representation classes exist.
id Representations(id, SEL) { return objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">()); }

}  // namespace

namespace appkit {

void RegisterImageClass() {
  Class root = objc_getClass("NSObject");
  cf::DefineClass({"NSImage",
                   root,
                   image_slot.Reserve(root),
                   {
                       {"init", cf::Imp(ImageInit), "@8@0:4"},
                       {"initWithSize:", cf::Imp(InitWithSize), "@16@0:4{_NSSize=ff}8"},
                       {"size", cf::Imp(ImageSize), "{_NSSize=ff}8@0:4"},
                       {"setSize:", cf::Imp(SetImageSize), "v16@0:4{_NSSize=ff}8"},
                       {"representations", cf::Imp(Representations), "@8@0:4"},
                   },
                   {
                       {"alloc", cf::Imp(ImageAlloc), "@8@0:4"},
                   }});
}

}  // namespace appkit
