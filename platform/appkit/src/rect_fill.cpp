// NSRectFill and NSRectFillUsingOperation: the current context's fill colour painted over a
// rectangle of its coordinates. A fill that loses its scratch memory raises NSMallocException.
#include "AppKit/NSGraphics.h"
#include "graphics_context_internal.hpp"
#include "objc/exception.hpp"

extern "C" {

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation op) {
  const appkit::DrawTarget *target = appkit::CurrentTarget();
  if (target == nullptr || target->surface.empty()) return;
  const imaging::FloatRect pixels = appkit::PixelRect(*target, rect);
  const imaging::Color &fill = appkit::CurrentState()->fill;
  if (!imaging::fill_rect(target->surface, pixels, fill, op) &&
      imaging::fill_args_usable(pixels, fill, op) && imaging::surface_valid(target->surface)) {
    objc::raise("NSMallocException", "NSRectFill: out of memory");
  }
}

void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositeCopy); }

}  // extern "C"
