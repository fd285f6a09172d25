// -[NSImage lockFocus] and -unlockFocus: drawing into an image. lockFocus finds or makes the
// image's drawn representation (a cache of its size, which starts with what the image showed),
// saves the graphics state and makes a context over that representation current; unlockFocus
// writes the drawing back where it must and restores the state. An image whose size cannot be
// drawn into still locks and unlocks, with a context that draws nothing; one whose cache or
// context cannot be made for lack of memory raises NSImageCacheException and is left as it was.
#include <atomic>
#include <functional>
#include <new>
#include <vector>

#include "AppKit/ImageDrawing.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "graphics_context_internal.hpp"
#include "image_drawing_internal.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/retained.hpp"
#include "objc/send.hpp"

namespace {

std::atomic<appkit::FocusStore> focus_store{appkit::FocusStore::CachedRepresentation};

struct FocusRecord {
  id image;    // retained
  id context;  // retained
};

struct ThreadFocus {
  std::vector<FocusRecord> records;
  ~ThreadFocus() {
    for (const FocusRecord &record : records) {
      objc_release(record.context);
      objc_release(record.image);
    }
  }
};

thread_local ThreadFocus thread_focus;

// The surface lockFocus draws into for a drawn representation and, for a bitmap, what writes
// the drawing back into it.
bool SurfaceOfDrawnRep(id rep, imaging::Surface &surface, std::function<void()> &flush) {
  if (appkit::CachedSurface(rep, surface)) return true;
  imaging::Bitmap pixels;
  if (!appkit::RepresentationPixels(rep, pixels) ||
      !imaging::surface_from_bitmap(pixels, imaging::PixelOrder::Native, surface)) {
    return false;
  }
  flush = [surface, pixels] { appkit::WritePremultiplied(surface, pixels); };
  return true;
}

id NewDrawnRep(NSSize size) {
  if (focus_store.load() == appkit::FocusStore::CachedRepresentation) {
    return appkit::NewCachedRepresentation(size);
  }
  std::int32_t width = 0, height = 0;
  imaging::Bitmap pixels;
  if (!appkit::DrawablePixels(size, width, height) ||
      !imaging::allocate(pixels, width, height, 8, 4, true, imaging::ColorModel::RGB)) {
    return nullptr;
  }
  pixels.premultiplied = true;
  return appkit::NewFocusBitmapRepresentation(pixels, size);
}

// A new drawn representation holding what the image shows now, attached in place of the
// image's older drawn ones; nil when the size cannot be drawn into or memory runs out.
id ReplaceDrawnRep(id image, NSSize size, const std::vector<id> &reps) {
  objc::Retained<> made = objc::Retained<>::adopt(NewDrawnRep(size));
  imaging::Surface surface;
  std::function<void()> write_back;
  if (!made || !SurfaceOfDrawnRep(made.get(), surface, write_back)) return nullptr;
  appkit::RenderImageInto(image, size, surface);
  if (write_back) write_back();
  for (id rep : reps) {
    if (appkit::IsDrawnRepresentation(rep)) {
      objc::send<void>(image, objc::sel<"removeRepresentation:">(), rep);
    }
  }
  return appkit::AttachRepresentation(image, made.get()) ? made.get() : nullptr;
}

// The representation lockFocus draws into: the image's own of the current kind and size, or
// a new one.
id DrawnRepFor(id image, NSSize size) {
  const bool cached = focus_store.load() == appkit::FocusStore::CachedRepresentation;
  std::vector<id> reps = appkit::RepresentationList(image);
  for (id rep : reps) {
    bool of_kind = cached ? objc::is_kind_of(rep, appkit::CachedImageRepClass())
                          : appkit::IsFocusBitmapRepresentation(rep);
    if (of_kind && NSEqualSizes(objc::send<NSSize>(rep, objc::sel<"size">()), size)) return rep;
  }
  return ReplaceDrawnRep(image, size, reps);
}

// As Cocoa does when it cannot set up an image's offscreen cache.
[[noreturn]] void CannotLockFocus() {
  objc::raise("NSImageCacheException",
              "-[NSImage lockFocus]: cannot lock focus on the image: out of memory");
}

// What the focus context draws into; left empty (drawing nothing) for a size that cannot be
// drawn into. Raises when the drawn representation or its pixels cannot be had.
void FocusTarget(id image, appkit::DrawTarget &target, std::function<void()> &flush) {
  NSSize size = objc::send<NSSize>(image, objc::sel<"size">());
  std::int32_t width = 0, height = 0;
  if (!appkit::DrawablePixels(size, width, height)) return;
  id rep = DrawnRepFor(image, size);
  if (rep == nullptr || !SurfaceOfDrawnRep(rep, target.surface, flush)) CannotLockFocus();
  target.height = size.height;
  target.flipped = objc::send<BOOL>(image, objc::sel<"isFlipped">()) != NO;
}

void LockFocus(id self, SEL) {
  appkit::DrawTarget target;
  std::function<void()> flush;
  FocusTarget(self, target, flush);
  objc::Retained<> context =
      objc::Retained<>::adopt(appkit::NewGraphicsContext(target, {}, std::move(flush)));
  if (!context) CannotLockFocus();
  appkit::SaveGraphicsState();
  try {
    thread_focus.records.push_back({self, context.get()});
  } catch (const std::bad_alloc &) {
    appkit::RestoreGraphicsState();
    objc::raise("NSMallocException", "-[NSImage lockFocus]: out of memory");
  }
  objc_retain(self);
  appkit::SetCurrentContext(context.get());
  context.leak();  // now the record's reference
}

void UnlockFocus(id self, SEL) {
  std::vector<FocusRecord> &records = thread_focus.records;
  if (records.empty() || records.back().image != self) {
    objc::raise("NSInternalInconsistencyException",
                "-[NSImage unlockFocus]: the image does not have the focus");
  }
  objc::Retained<> image = objc::Retained<>::adopt(records.back().image);
  objc::Retained<> context = objc::Retained<>::adopt(records.back().context);
  records.pop_back();
  if (context) appkit::FlushContext(context.get());
  appkit::RestoreGraphicsState();
}

}  // namespace

namespace appkit {

void SetFocusStore(FocusStore store) { focus_store.store(store); }
FocusStore CurrentFocusStore() { return focus_store.load(); }

void RegisterImageFocus() {
  cf::AddInstanceMethods(ImageClass(), {
                                           {"lockFocus", cf::Imp(LockFocus), "v8@0:4"},
                                           {"unlockFocus", cf::Imp(UnlockFocus), "v8@0:4"},
                                       });
}

}  // namespace appkit
