// NSRectFill and NSRectFillUsingOperation: the current context's fill colour painted over a
// rectangle of its coordinates.
#include "AppKit/NSGraphics.h"
#include "graphics_context_internal.hpp"

extern "C" {

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation op) {
  const appkit::DrawTarget *target = appkit::CurrentTarget();
  if (target == nullptr || target->surface.empty()) return;
  imaging::fill_rect(target->surface, appkit::PixelRect(*target, rect),
                     appkit::CurrentState()->fill, op);
}

void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositeCopy); }

}  // extern "C"
