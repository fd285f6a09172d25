// NSGraphicsContext instances: the pixels a context draws into, its port, its state and the
// receiver's own stack of saved states. The thread's current context and the class messages
// live in graphics_state.cpp; contexts over Core Graphics in graphics_port.cpp.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "fault/fault.h"
#include "graphics_context_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// Deleting this drops the context's reference on the port, running its deleter if it was the last,
// and discards any states still saved.
struct ContextData {
  appkit::DrawTarget target;
  appkit::GraphicsState state;
  std::vector<appkit::GraphicsState> saved;
  std::shared_ptr<void> port;
  std::function<void()> flush;
};

struct ContextIvars {
  ContextData *data;  // owned; nil for a context no factory made (it draws nothing)
};

cf::IvarSlot<ContextIvars> context_slot;
Class context_class = nullptr;

ContextData *DataOf(id self) { return context_slot.Of(self).data; }

// The data goes first, because the superclass's dealloc frees the object whose slot holds the
// pointer. Deleting a null pointer is harmless, so a context without data needs no test.
void ContextDealloc(id self, SEL) {
  delete DataOf(self);
  objc::send_super<void>(self, context_class, objc::sel<"dealloc">());
}

// The pointer is borrowed: the context keeps its reference, so a caller must not use it beyond the
// context's life without taking its own.
void *GraphicsPort(id self, SEL) {
  ContextData *data = DataOf(self);
  return data != nullptr ? data->port.get() : nullptr;
}

BOOL IsFlipped(id self, SEL) {
  ContextData *data = DataOf(self);
  return data != nullptr && data->target.flipped ? YES : NO;
}

void FlushGraphics(id self, SEL) {
  ContextData *data = DataOf(self);
  if (data != nullptr && data->flush) data->flush();
}

// A value above Medium is ignored and the earlier setting stays. The setting is part of the
// graphics state, so restoring a saved state also brings back the old interpolation.
void SetImageInterpolation(id self, SEL, unsigned interpolation) {
  ContextData *data = DataOf(self);
  if (data == nullptr || interpolation > imaging::interpolation::Medium) return;
  data->state.interpolation = interpolation;
}

unsigned ImageInterpolation(id self, SEL) {
  ContextData *data = DataOf(self);
  return data != nullptr ? data->state.interpolation : 0;
}

// Running out of memory becomes an Objective-C exception, so no std::bad_alloc leaves through the
// message send. A failed push leaves the stack as it was.
void SaveState(id self, SEL) {
  ContextData *data = DataOf(self);
  if (data == nullptr) return;
  try {
    data->saved.push_back(data->state);
  } catch (const std::bad_alloc &) {
    objc::raise("NSMallocException", "-[NSGraphicsContext saveGraphicsState]: out of memory");
  }
}

// Restoring more often than saving raises, as does a context without data. The code below relies
// on raise not returning, since back() on an empty vector is undefined. Only fill and
// interpolation come back; target and port are not part of the state.
void RestoreState(id self, SEL) {
  ContextData *data = DataOf(self);
  if (data == nullptr || data->saved.empty()) {
    objc::raise("NSInternalInconsistencyException",
                "-[NSGraphicsContext restoreGraphicsState]: no saved graphics state");
  }
  data->state = data->saved.back();
  data->saved.pop_back();
}

}  // namespace

namespace appkit {

Class GraphicsContextClass() { return context_class; }

// The data stays with the unique_ptr until the object exists, so a failed alloc frees it along
// with the port reference it took over. The caller owns the returned context.
id NewGraphicsContext(const DrawTarget &target, std::shared_ptr<void> port,
                      std::function<void()> flush) {
  if (qvx_fault_hit("appkit.context.alloc")) return nullptr;
  std::unique_ptr<ContextData> data(new (std::nothrow) ContextData());
  if (data == nullptr) return nullptr;
  data->target = target;
  data->port = std::move(port);
  data->flush = std::move(flush);
  id context = objc::send<id>(context_class, objc::sel<"alloc">());
  if (context == nullptr) return nullptr;
  context_slot.Of(context).data = data.release();
  return context;
}

bool ContextDraws(id context) { return context != nullptr && DataOf(context) != nullptr; }
// TargetOf and StateOf do not test for missing data, so check ContextDraws first. The references
// point into the context and end with it.
const DrawTarget &TargetOf(id context) { return DataOf(context)->target; }
GraphicsState &StateOf(id context) { return DataOf(context)->state; }
void FlushContext(id context) { FlushGraphics(context, nullptr); }

// Unflipped coordinates count y from the bottom, so the rectangle's top edge, y + height, is
// measured down from the target's height. With a target height of 100, y 10 and height 20 give 100
// - 30 = 70; flipped, y stays 10.
imaging::FloatRect PixelRect(const DrawTarget &target, const NSRect &rect) {
  double y = rect.origin.y, height = rect.size.height;
  return {rect.origin.x, target.flipped ? y : target.height - (y + height), rect.size.width,
          height};
}

// This must run before the files that add methods to the class, such as RegisterGraphicsPort,
// which gets it from GraphicsContextClass.
void RegisterGraphicsContextClass() {
  Class root = objc_getClass("NSObject");
  context_class =
      cf::DefineClass({"NSGraphicsContext",
                       root,
                       context_slot.Reserve(root),
                       {
                           {"dealloc", cf::Imp(ContextDealloc), "v8@0:4"},
                           {"graphicsPort", cf::Imp(GraphicsPort), "^v8@0:4"},
                           {"isFlipped", cf::Imp(IsFlipped), "c8@0:4"},
                           {"flushGraphics", cf::Imp(FlushGraphics), "v8@0:4"},
                           {"setImageInterpolation:", cf::Imp(SetImageInterpolation), "v12@0:4I8"},
                           {"imageInterpolation", cf::Imp(ImageInterpolation), "I8@0:4"},
                           {"saveGraphicsState", cf::Imp(SaveState), "v8@0:4"},
                           {"restoreGraphicsState", cf::Imp(RestoreState), "v8@0:4"},
                       },
                       {}});
}

}  // namespace appkit
