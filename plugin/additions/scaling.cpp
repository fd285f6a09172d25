// The category's scaling and fading methods: one does the work, three fill in defaults and send
// it to the receiver as a message.
#include "AppKit/AppKit.h"
#include "additions/image_additions.h"
#include "core/cocoa_new.h"
#include "core/cocoa_scopes.h"
#include "objc/send.hpp"

namespace {

// Every default-filling method goes through the selector rather than calling the C function, so
// the runtime picks the implementation and the argument types and order here must match that
// selector's four parameters.
id SendFull(id self, NSSize size, float fraction, BOOL flip, BOOL proportionally) {
  return objc::send<id>(self,
                        objc::sel<"imageByScalingToSizeQVX:fraction:flipImage:proportionally:">(),
                        size, fraction, flip, proportionally);
}

// The fitted size: the quotient is rounded to single precision before it scales the other side.
NSSize FittedSize(NSSize source, NSSize requested) {
  NSSize output = requested;
  // A square source takes the requested size as it is. This also catches 0 by 0, so the divisor
  // below, the longer side, is above zero for any non-negative size.
  if (source.width == source.height) return output;
  if (source.width > source.height) {
    // A wide source keeps the requested width: 400 by 200 asked to fit 100 by 100 has ratio 0.25
    // and becomes 100 by 50.
    float ratio = requested.width / source.width;
    output.height = source.height * ratio;
  } else {
    float ratio = requested.height / source.height;
    output.width = source.width * ratio;
  }
  return output;
}

}  // namespace

id ImageByScalingToSizeWithOptionsQVX(id self, SEL, NSSize size, float fraction, BOOL flip,
                                      BOOL proportionally) {
  NSSize source = objc::send<NSSize>(self, objc::sel<"size">());
  if (NSEqualSizes(source, size) && fraction == 1.0f && !flip) {
    id copy = objc::send<id>(self, objc::sel<"copy">());
    return objc::send<id>(copy, objc::sel<"autorelease">());
  }
  NSSize output = proportionally ? FittedSize(source, size) : size;
  // The new image is ours until it is autoreleased at the end; a message that raises on the
  // way releases it before the exception passes on.
  objc::Retained<> image = AllocInit<"initWithSize:">(objc::cls<"NSImage">(), output);
  if (!image) return nullptr;
  if (flip) objc::send<void>(image.get(), objc::sel<"setFlipped:">(), BOOL{YES});
  DrawWithFocus(image.get(), [&] {
    id context = objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
    objc::send<void>(context, objc::sel<"setImageInterpolation:">(),
                     unsigned{NSImageInterpolationHigh});
    objc::send<void>(self, objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                     NSMakeRect(0, 0, output.width, output.height),
                     NSMakeRect(0, 0, source.width, source.height), int{NSCompositeCopy}, fraction);
  });
  return objc::send<id>(image.leak(), objc::sel<"autorelease">());
}

id ImageByScalingToSizeWithFractionQVX(id self, SEL, NSSize size, float fraction) {
  return SendFull(self, size, fraction, NO, YES);
}

id ImageByScalingToSizeQVX(id self, SEL, NSSize size) {
  return SendFull(self, size, 1.0f, NO, YES);
}

// Asking for the receiver's own size leaves only the opacity to change; a fraction of 1.0 ends in
// the plain copy.
id ImageByFadingToFraction(id self, SEL, float fraction) {
  NSSize size = objc::send<NSSize>(self, objc::sel<"size">());
  return SendFull(self, size, fraction, NO, NO);
}
