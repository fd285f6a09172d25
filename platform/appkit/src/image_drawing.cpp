// Drawing an image into the current graphics context: -drawInRect:fromRect:operation:fraction:,
// -drawAtPoint:fromRect:operation:fraction: and -compositeToPoint:operation:. Rectangles come in
// the context's coordinates (destination) and the image's points (source); both become pixel
// rectangles of their surfaces, top-left origin, and the pixel engine does the rest.
#include <cmath>

#include "AppKit/ImageDrawing.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "drawing_internal.hpp"
#include "graphics_context_internal.hpp"
#include "image_drawing_internal.hpp"
#include "image_internal.hpp"
#include "objc/send.hpp"

namespace {

struct DrawRequest {
  NSRect destination;  // context coordinates
  NSRect source;       // image points; NSZeroRect: the whole image
  int operation;
  float fraction;
  bool follow_flips;  // the draw methods' rule; composites are always upright
};

bool DrawableSize(NSSize size) {
  return size.width > 0 && size.height > 0 && std::isfinite(size.width) &&
         std::isfinite(size.height);
}

// The source rectangle in the source's pixels: the image's y grows upwards from its bottom,
// the pixels' downwards from their top.
imaging::FloatRect SourcePixels(const NSRect &source, NSSize size, const appkit::ImageSource &s) {
  const double sx = s.content_width / size.width, sy = s.content_height / size.height;
  const double y = size.height - (double(source.origin.y) + source.size.height);
  return {source.origin.x * sx, y * sy, source.size.width * sx, source.size.height * sy};
}

// The pixel size the whole image is drawn at when `source` (image points) fills `destination`
// (pixels).
NSSize WholeImagePixels(const imaging::FloatRect &destination, const NSRect &source, NSSize size) {
  return NSMakeSize(float(destination.width * size.width / source.size.width),
                    float(destination.height * size.height / source.size.height));
}

void DrawImage(id image, DrawRequest request) {
  const appkit::DrawTarget *target = appkit::CurrentTarget();
  if (target == nullptr || target->surface.empty()) return;
  if (request.operation < imaging::composite::Clear ||
      request.operation > imaging::composite::PlusLighter) {
    return;
  }
  NSSize size = objc::send<NSSize>(image, objc::sel<"size">());
  if (!DrawableSize(size)) return;
  if (NSEqualRects(request.source, NSZeroRect))
    request.source = NSMakeRect(0, 0, size.width, size.height);
  imaging::DrawParams params;
  params.destination = appkit::PixelRect(*target, request.destination);
  appkit::ImageSource source;
  const NSSize whole = WholeImagePixels(params.destination, request.source, size);
  if (!appkit::ImageSourceFor(image, whole.width, whole.height, source)) return;
  params.source = SourcePixels(request.source, size, source);
  params.operation = request.operation;
  params.fraction = request.fraction;
  params.interpolation = int(appkit::CurrentState()->interpolation);
  bool image_flipped = objc::send<BOOL>(image, objc::sel<"isFlipped">()) != NO;
  params.flip_source = request.follow_flips && image_flipped != target->flipped;
  appkit::DrawSource(source, target->surface, params);
}

void DrawInRect(id self, SEL, NSRect destination, NSRect source, int operation, float fraction) {
  DrawImage(self, {destination, source, operation, fraction, true});
}

void DrawAtPoint(id self, SEL, NSPoint point, NSRect source, int operation, float fraction) {
  NSSize size = NSEqualRects(source, NSZeroRect) ? objc::send<NSSize>(self, objc::sel<"size">())
                                                 : source.size;
  DrawImage(self, {{point, size}, source, operation, fraction, true});
}

// Upright and upwards from the point in any context: in a flipped one the image's bottom edge
// lies at the point's y, so its top lies above it.
void CompositeToPoint(id self, SEL, NSPoint point, int operation) {
  NSSize size = objc::send<NSSize>(self, objc::sel<"size">());
  const appkit::DrawTarget *target = appkit::CurrentTarget();
  if (target != nullptr && target->flipped) point.y -= size.height;
  DrawImage(self, {{point, size}, NSZeroRect, operation, 1.0f, false});
}

}  // namespace

namespace appkit {

void RegisterImageDrawing() {
  cf::AddInstanceMethods(
      ImageClass(),
      {
          {"drawInRect:fromRect:operation:fraction:", cf::Imp(DrawInRect),
           "v48@0:4{_NSRect={_NSPoint=ff}{_NSSize=ff}}8{_NSRect={_NSPoint=ff}{_NSSize=ff}}"
           "24i40f44"},
          {"drawAtPoint:fromRect:operation:fraction:", cf::Imp(DrawAtPoint),
           "v40@0:4{_NSPoint=ff}8{_NSRect={_NSPoint=ff}{_NSSize=ff}}16i32f36"},
          {"compositeToPoint:operation:", cf::Imp(CompositeToPoint), "v20@0:4{_NSPoint=ff}8i16"},
      });
}

}  // namespace appkit
