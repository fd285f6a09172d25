// -[NSImage initWithIconRef:]: the image an icon shows, from what Icon Services says it is the
// icon of. A file that holds an image shows that image (every page, orientation applied); any
// other file and a file type show the generic document; a folder shows the folder. An IconRef
// the table does not hold (made up, or released) gives nil and is never followed.
#include <vector>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreServices/IconSources.hpp"
#include "appkit_internal.hpp"
#include "bitmap_rep_internal.hpp"
#include "image_internal.hpp"
#include "objc/send.hpp"
#include "resource_loading.hpp"

namespace {

id Refuse(id self) {
  objc_release(self);
  return nullptr;
}

// The pages of the file's own image, when it holds one that decodes.
bool FileImage(const std::string &path, std::vector<objc::Retained<>> &reps) {
  appkit::ResourceBytes bytes;
  if (!appkit::ReadFileBytes(path, bytes) ||
      !appkit::DecodeRepresentations({bytes.data(), bytes.size(), nullptr, bytes.mapped}, {},
                                     reps)) {
    return false;
  }
  if (!bytes.cut_short()) return true;
  reps.clear();
  return false;
}

id InitWithIconRef(id self, SEL, IconRef icon) {
  std::optional<cs::IconSource> source = cs::icon_source(icon);
  if (!source) return Refuse(self);
  std::vector<objc::Retained<>> reps;
  if (source->kind == cs::IconSource::Kind::File && FileImage(source->path, reps)) {
    return appkit::FinishImageInit(self, reps);
  }
  const bool folder = source->kind == cs::IconSource::Kind::Folder;
  if (!appkit::GenericIconRepresentations(
          folder ? appkit::GenericIcon::Folder : appkit::GenericIcon::Document, reps)) {
    return Refuse(self);
  }
  objc::send<void>(self, objc::sel<"setSize:">(),
                   NSMakeSize(appkit::kIconPoints, appkit::kIconPoints));
  return appkit::FinishImageInit(self, reps);
}

}  // namespace

namespace appkit {

void RegisterImageIcons() {
  cf::AddInstanceMethods(
      ImageClass(), {{"initWithIconRef:", cf::Imp(InitWithIconRef), "@12@0:4^{OpaqueIconRef=}8"}});
}

}  // namespace appkit
