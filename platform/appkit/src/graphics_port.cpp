// +[NSGraphicsContext graphicsContextWithGraphicsPort:flipped:]: a context drawing into a Core
// Graphics bitmap context's pixels. The port comes from host code as an integer, so it is only
// looked up among the live contexts Core Graphics handed out, never followed. A build without
// Core Graphics has no contexts to hand out, and so no port is valid in it.
#include <memory>
#include <new>

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "graphics_context_internal.hpp"
#include "objc/send.hpp"

#if QVX_APPKIT_COREGRAPHICS
#include "CoreGraphics/ContextSurface.hpp"
#endif

namespace {

// The pixels of a live bitmap context and a reference on it for the new context to hold.
bool PortPixels(void *port, imaging::Surface &pixels, std::shared_ptr<void> &held) {
#if QVX_APPKIT_COREGRAPHICS
  auto context = static_cast<CGContextRef>(port);
  if (!cg::surface_of(context, pixels)) return false;
  try {
    held.reset(CGContextRetain(context),
               [](void *c) { CGContextRelease(static_cast<CGContextRef>(c)); });
  } catch (const std::bad_alloc &) {  // the reference has been given back by then
    return false;
  }
  return true;
#else
  return false;
#endif
}

id ContextWithPort(id, SEL, void *port, BOOL flipped) {
  appkit::DrawTarget target;
  std::shared_ptr<void> held;
  if (!PortPixels(port, target.surface, held)) return nullptr;
  target.height = target.surface.height;
  target.flipped = flipped != NO;
  return objc_autorelease(appkit::NewGraphicsContext(target, std::move(held), {}));
}

}  // namespace

namespace appkit {

void RegisterGraphicsPort() {
  cf::AddClassMethods(
      GraphicsContextClass(),
      {
          {"graphicsContextWithGraphicsPort:flipped:", cf::Imp(ContextWithPort), "@16@0:4^v8c12"},
      });
}

}  // namespace appkit
