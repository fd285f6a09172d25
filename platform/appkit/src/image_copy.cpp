// -[NSImage copyWithZone:] (and so -copy): a new image of the same size and attributes sharing
// the representations, except the one lockFocus draws into, which is copied so that drawing
// into either image leaves the other as it was. Names are not copied: a name belongs to one
// image.
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "image_drawing_internal.hpp"
#include "image_internal.hpp"
#include "objc/retained.hpp"
#include "objc/send.hpp"

namespace {

// Attaches `rep`, or a copy of it when it is a drawn representation; false when memory runs out.
bool AttachShared(id image, id rep) {
  if (!appkit::IsDrawnRepresentation(rep)) return appkit::AttachRepresentation(image, rep);
  objc::Retained<> copy = objc::Retained<>::adopt(appkit::CopyDrawnRepresentation(rep));
  return copy && appkit::AttachRepresentation(image, copy.get());
}

id CopyWithZone(id self, SEL, void *) {
  const appkit::ImageIvars &from = appkit::IvarsOf(self);
  id copy = objc::send<id>(objc::send<id>(appkit::ImageClass(), objc::sel<"alloc">()),
                           objc::sel<"initWithSize:">(), from.size);
  if (copy == nullptr) return nullptr;
  appkit::ImageIvars &to = appkit::IvarsOf(copy);
  to.size_set = from.size_set;
  to.attributes = from.attributes;
  objc_retain(to.attributes.background_color);
  for (id rep : appkit::RepresentationList(self)) {
    if (!AttachShared(copy, rep)) {
      objc_release(copy);
      return nullptr;
    }
  }
  return copy;
}

}  // namespace

namespace appkit {

void RegisterImageCopying() {
  cf::AddInstanceMethods(ImageClass(), {
                                           {"copyWithZone:", cf::Imp(CopyWithZone), "@12@0:4^v8"},
                                       });
}

}  // namespace appkit
