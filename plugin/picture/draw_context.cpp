#include "picture/draw_context.h"

#include "Foundation/Foundation.h"
#include "classes/image_rows.h"
#include "core/guarded_call.h"
#include "family/instance.h"

namespace {

Class GraphicsContextClass() { return objc::cls<"NSGraphicsContext">(); }

id GraphicsContextForPort(void *port) {
  return objc::send<id>(GraphicsContextClass(),
                        objc::sel<"graphicsContextWithGraphicsPort:flipped:">(), port, BOOL{NO});
}

NSRect Rect(double x, double y, double w, double h) {
  return NSMakeRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                    static_cast<float>(h));
}

void RestoreGraphicsState() {
  objc::send<void>(GraphicsContextClass(), objc::sel<"restoreGraphicsState">());
}

// Saves the graphics state and makes the context current before the drawing message; restores
// the state and flushes the context after it. When a message raises after the state was saved,
// the state is restored before the exception goes on, so the caller's current context is never
// left replaced.
template <class Draw>
void DrawWithCurrentContext(id context, Draw &&draw) {
  objc::send<void>(GraphicsContextClass(), objc::sel<"saveGraphicsState">());
  try {
    objc::send<void>(GraphicsContextClass(), objc::sel<"setCurrentContext:">(), context);
    draw();
  } catch (...) {
    RestoreGraphicsState();
    throw;
  }
  RestoreGraphicsState();
  objc::send<void>(context, objc::sel<"flushGraphics">());
}

void *Port(int32_t cgcontext) { return reinterpret_cast<void *>(static_cast<intptr_t>(cgcontext)); }

}  // namespace

bool DrawImageInContext(id image, void *context, int32_t operation, double x, double y, double w,
                        double h, double sx, double sy, double sw, double sh, double fraction) {
  id graphics = GraphicsContextForPort(context);
  if (graphics == nullptr) return false;
  DrawWithCurrentContext(graphics, [&] {
    objc::send<void>(image, objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                     Rect(x, y, w, h), Rect(sx, sy, sw, sh), int{operation},
                     static_cast<float>(fraction));
  });
  return true;
}

RBBoolean ImageDrawIntoCGContextAtRect(REALobject self, int32_t cgcontext, double x, double y,
                                       double w, double h, double source_x, double source_y,
                                       double source_w, double source_h, int32_t operation,
                                       double fraction) {
  RBBoolean result = 0;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    result = DrawImageInContext(image, Port(cgcontext), operation, x, y, w, h, source_x, source_y,
                                source_w, source_h, fraction)
                 ? 1
                 : 0;
  });
  return result;
}

RBBoolean ImageDrawIntoCGContextAtPoint(REALobject self, int32_t cgcontext, double x, double y,
                                        double sx, double sy, double source_w, double source_h,
                                        int32_t operation, double fraction) {
  RBBoolean result = 0;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    id graphics = GraphicsContextForPort(Port(cgcontext));
    if (graphics == nullptr) return;
    DrawWithCurrentContext(graphics, [&] {
      objc::send<void>(image, objc::sel<"drawAtPoint:fromRect:operation:fraction:">(),
                       NSMakePoint(static_cast<float>(x), static_cast<float>(y)),
                       Rect(sx, sy, source_w, source_h), int{operation},
                       static_cast<float>(fraction));
    });
    result = 1;
  });
  return result;
}
