#include "picture/draw_context.h"

#include "Foundation/Foundation.h"
#include "core/cocoa_scopes.h"

namespace {

id GraphicsContextForPort(void *port) {
  return objc::send<id>(objc::cls<"NSGraphicsContext">(),
                        objc::sel<"graphicsContextWithGraphicsPort:flipped:">(), port, BOOL{NO});
}

NSRect Rect(double x, double y, double w, double h) {
  return NSMakeRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                    static_cast<float>(h));
}

// Saves the graphics state and makes the context current before the drawing message; restores
// the state and flushes the context after it. When a message raises after the state was saved,
// the state is restored before the exception goes on, so the caller's current context is never
// left replaced.
template <class Draw>
void DrawWithCurrentContext(id context, Draw &&draw) {
  {
    auto state = SavedGraphicsState();
    objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"setCurrentContext:">(), context);
    draw();
  }
  objc::send<void>(context, objc::sel<"flushGraphics">());
}

}  // namespace

bool DrawImageInContext(id image, void *context, int32_t operation, double x, double y, double w,
                        double h, double sx, double sy, double sw, double sh, double fraction) {
  id graphics = GraphicsContextForPort(context);
  // Leaves before anything is saved, so there is nothing to undo.
  if (graphics == nullptr) return false;
  DrawWithCurrentContext(graphics, [&] {
    objc::send<void>(image, objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                     Rect(x, y, w, h), Rect(sx, sy, sw, sh), int{operation},
                     static_cast<float>(fraction));
  });
  return true;
}

bool DrawImageAtPointInContext(id image, void *context, int32_t operation, double x, double y,
                               double sx, double sy, double sw, double sh, double fraction) {
  id graphics = GraphicsContextForPort(context);
  if (graphics == nullptr) return false;
  DrawWithCurrentContext(graphics, [&] {
    objc::send<void>(image, objc::sel<"drawAtPoint:fromRect:operation:fraction:">(),
                     NSMakePoint(static_cast<float>(x), static_cast<float>(y)),
                     Rect(sx, sy, sw, sh), int{operation}, static_cast<float>(fraction));
  });
  return true;
}
