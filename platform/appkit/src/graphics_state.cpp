// The calling thread's current graphics context and its stack of saved graphics states, and the
// class messages of NSGraphicsContext over them. Each thread has its own, as in Cocoa; a
// thread's contexts are released when it ends.
#include <new>
#include <vector>

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "graphics_context_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// An entry whose context does not draw, nil included, carries a default state that
// RestoreGraphicsState ignores.
struct SavedState {
  id context;  // retained, or nil
  appkit::GraphicsState state;
};

struct ThreadGraphics {
  id current = nullptr;  // retained
  std::vector<SavedState> saved;

  ~ThreadGraphics() {
    for (const SavedState &entry : saved) objc_release(entry.context);
    objc_release(current);
  }
};

thread_local ThreadGraphics thread_graphics;

id CurrentContextMessage(id, SEL) { return thread_graphics.current; }

void SetCurrentContextMessage(id, SEL, id context) {
  if (context != nullptr && !objc::is_kind_of(context, appkit::GraphicsContextClass())) {
    objc::raise("NSInvalidArgumentException",
                "+[NSGraphicsContext setCurrentContext:]: not a graphics context");
  }
  appkit::SetCurrentContext(context);
}

void SaveMessage(id, SEL) { appkit::SaveGraphicsState(); }
void RestoreMessage(id, SEL) { appkit::RestoreGraphicsState(); }

}  // namespace

namespace appkit {

id CurrentContext() { return thread_graphics.current; }

// Null when the current context does not draw. CurrentState makes the same test, so a caller that
// got a target here, such as DrawImage, can use the state without checking it again.
const DrawTarget *CurrentTarget() {
  id context = thread_graphics.current;
  return ContextDraws(context) ? &TargetOf(context) : nullptr;
}

GraphicsState *CurrentState() {
  id context = thread_graphics.current;
  return ContextDraws(context) ? &StateOf(context) : nullptr;
}

void SetCurrentContext(id context) {
  // Retaining before releasing keeps the context alive when it is already the current one and this
  // slot holds its last reference.
  objc_retain(context);
  id old = thread_graphics.current;
  thread_graphics.current = context;
  objc_release(old);
}

void SaveGraphicsState() {
  id context = thread_graphics.current;
  // The state is copied by value, so later changes to the context do not reach the saved entry.
  SavedState entry{context, ContextDraws(context) ? StateOf(context) : GraphicsState{}};
  try {
    // The push comes before the retain, so a failed push leaves no reference to undo.
    thread_graphics.saved.push_back(entry);
  } catch (const std::bad_alloc &) {
    objc::raise("NSMallocException", "+[NSGraphicsContext saveGraphicsState]: out of memory");
  }
  objc_retain(context);
}

void RestoreGraphicsState() {
  if (thread_graphics.saved.empty()) {
    objc::raise("NSInternalInconsistencyException",
                "+[NSGraphicsContext restoreGraphicsState]: no saved graphics state");
  }
  SavedState entry = thread_graphics.saved.back();
  thread_graphics.saved.pop_back();
  // The state goes back to the context that was current at the save, not to the one current now.
  // Save under A, switch to B, restore: A regains its state and becomes current, while B keeps its
  // changes.
  if (ContextDraws(entry.context)) StateOf(entry.context) = entry.state;
  SetCurrentContext(entry.context);
  // Drops the stack's reference, only after SetCurrentContext has taken its own.
  objc_release(entry.context);
}

void RegisterGraphicsState() {
  // The digits in the type strings are 32-bit argument offsets: in "v12@0:4@8" self is at 0, the
  // selector at 4 and the context at 8, 12 bytes in all.
  cf::AddClassMethods(GraphicsContextClass(),
                      {
                          {"currentContext", cf::Imp(CurrentContextMessage), "@8@0:4"},
                          {"setCurrentContext:", cf::Imp(SetCurrentContextMessage), "v12@0:4@8"},
                          {"saveGraphicsState", cf::Imp(SaveMessage), "v8@0:4"},
                          {"restoreGraphicsState", cf::Imp(RestoreMessage), "v8@0:4"},
                      });
}

}  // namespace appkit
