// NSImage's initialisers that load image data: from NSData (with or without the file's
// orientation applied), from a file, and from the general pasteboard. Each decodes every page
// into a bitmap representation; a failing one releases the receiver and answers nil, leaving
// nothing allocated.
#include <vector>

#include "AppKit/LoadFailure.hpp"
#include "AppKit/NSImage.h"
#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "bitmap_rep_internal.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "resource_loading.hpp"

namespace {

// Turns encoded image bytes into representations and hands them to FinishImageInit, which attaches
// them to the receiver. The data and file initialisers meet in InitImageFromBytes; the pasteboard
// one decodes during its search for a usable type and so goes to FinishImageInit directly. Each
// failing path gives up the receiver's reference exactly once: through Refuse, through a catch
// block, or inside FinishImageInit, so callers of these helpers must not release self again.
id Refuse(id self) {
  objc_release(self);
  return nullptr;
}

id InitFromData(id self, id data, bool apply_orientation) {
  appkit::DataBytes d;
  try {
    d = appkit::BytesOfData(data);
  } catch (...) {
    // When this throws the caller gets no result to release, so the reference from alloc has to be
    // dropped here.
    objc_release(self);
    throw;
  }
  return appkit::InitImageFromBytes(self, d, apply_orientation);
}

id InitWithData(id self, SEL, id data) { return InitFromData(self, data, true); }
id InitWithDataIgnoringOrientation(id self, SEL, id data) {
  return InitFromData(self, data, false);
}

id InitWithContentsOfFile(id self, SEL, id path) {
  const char *text = nullptr;
  if (path != nullptr && objc::is_kind_of(path, objc::cls<"NSString">())) {
    text = CFStringGetCStringPtr(static_cast<CFStringRef>(path), kCFStringEncodingUTF8);
  }
  appkit::ResourceBytes bytes;
  if (text == nullptr) {
    appkit::SetLastLoadFailure("not a path");
    return Refuse(self);
  }
  if (!appkit::ReadFileBytes(text, bytes)) return Refuse(self);
  return appkit::InitImageFromResource(self, bytes);
}

NSString *TypeNamed(CFStringRef uti) {
  return static_cast<id>(const_cast<void *>(static_cast<const void *>(uti)));
}

// The pasteboard's image data, TIFF before PNG, then the photo types a current Mac also puts
// there (HEIC, HEIF, WebP): the first that `usable` accepts, or nil. The data is sniffed by
// content whatever its type says.
template <class Usable>
id PasteboardImageData(id pasteboard, Usable usable) {
  for (NSString *type :
       {NSPasteboardTypeTIFF, NSPasteboardTypePNG, TypeNamed(CFSTR("public.heic")),
        TypeNamed(CFSTR("public.heif")), TypeNamed(CFSTR("org.webmproject.webp"))}) {
    id data = objc::send<id>(pasteboard, objc::sel<"dataForType:">(), type);
    if (data != nullptr && usable(data)) return data;
  }
  return nullptr;
}

BOOL CanInitWithPasteboard(id, SEL, id pasteboard) {
  id data = PasteboardImageData(pasteboard, [](id candidate) {
    appkit::DataBytes d = appkit::BytesOfData(candidate);
    return imaging::can_decode(d.bytes, d.size);
  });
  return data != nullptr ? YES : NO;
}

id InitWithPasteboard(id self, SEL, id pasteboard) {
  std::vector<objc::Retained<>> reps;
  try {
    // The answer is ignored because the decoded pages land in reps. With neither type on the
    // pasteboard reps stays empty, which FinishImageInit turns into a release and nil.
    PasteboardImageData(pasteboard, [&](id candidate) {
      return appkit::DecodeRepresentations(appkit::BytesOfData(candidate), imaging::DecodeOptions{},
                                           reps);
    });
  } catch (...) {
    objc_release(self);
    throw;
  }
  return appkit::FinishImageInit(self, reps);
}

}  // namespace

namespace appkit {

id InitImageFromBytes(id self, const DataBytes &encoded, bool apply_orientation) {
  imaging::DecodeOptions options;
  options.apply_orientation = apply_orientation;
  std::vector<objc::Retained<>> reps;
  if (!DecodeRepresentations(encoded, options, reps)) return Refuse(self);
  id image = FinishImageInit(self, reps);
  SetLastLoadFailure(image != nullptr ? "" : "the image could not be made");
  return image;
}

id InitImageFromResource(id self, const ResourceBytes &bytes) {
  id image = InitImageFromBytes(self, {bytes.data(), bytes.size(), nullptr, bytes.mapped}, true);
  if (!bytes.cut_short()) return image;
  if (image != nullptr) objc_release(image);
  SetLastLoadFailure(kChangedWhileRead);
  return nullptr;
}

void RegisterImageLoading() {
  Class cls = ImageClass();
  // The encodings assume 4-byte pointers: in "@12@0:4@8" self is at 0, the selector at 4 and the
  // argument at 8, 12 bytes in all.
  cf::AddInstanceMethods(
      cls, {
               {"initWithData:", cf::Imp(InitWithData), "@12@0:4@8"},
               {"initWithDataIgnoringOrientation:", cf::Imp(InitWithDataIgnoringOrientation),
                "@12@0:4@8"},
               {"initWithContentsOfFile:", cf::Imp(InitWithContentsOfFile), "@12@0:4@8"},
               {"initWithPasteboard:", cf::Imp(InitWithPasteboard), "@12@0:4@8"},
           });
  cf::AddClassMethods(cls,
                      {{"canInitWithPasteboard:", cf::Imp(CanInitWithPasteboard), "c12@0:4@8"}});
}

}  // namespace appkit
