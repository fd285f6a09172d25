// Scaled, faded and flipped copies of the image as new NSImageQVX objects. The category method
// answers an autoreleased image of the local pool; the wrapper's retain keeps it.
#include "Foundation/Foundation.h"
#include "classes/image_rows.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/instance.h"

namespace {

// The shared frame of the four transforms: send receives the unwrapped image and answers the new
// one. It is not called for a nil image, and the answer is then nil.
template <class Send>
REALobject TransformedImage(REALobject self, Send &&send) {
  REALobject result = nullptr;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    // The wrapper must be made inside the pooled call, because its retain has to come before the
    // pool lets go of the autoreleased image.
    result = WrapperForImage(send(image));
  });
  return result;
}

}  // namespace

// The category method behind this selector adds full opacity, no flip and kept proportions.
REALobject ImageByScalingToSize(REALobject self, double width, double height) {
  return TransformedImage(self, [&](id image) {
    return objc::send<id>(image, objc::sel<"imageByScalingToSizeQVX:">(),
                          NarrowedSize(width, height));
  });
}

REALobject ImageByFadingToFraction(REALobject self, double fraction) {
  return TransformedImage(self, [&](id image) {
    // The cast matches the float that the category method declares; the host's Double is wider.
    return objc::send<id>(image, objc::sel<"imageByFadingToFraction:">(),
                          static_cast<float>(fraction));
  });
}

// Differs from ImageByScalingToSize only in passing an opacity, so a fraction of 1.0 gives the
// same result.
REALobject ImageByScalingToSizeWithFraction(REALobject self, double width, double height,
                                            double fraction) {
  return TransformedImage(self, [&](id image) {
    return objc::send<id>(image, objc::sel<"imageByScalingToSizeQVX:fraction:">(),
                          NarrowedSize(width, height), static_cast<float>(fraction));
  });
}

REALobject ImageByScalingToSizeWithOptions(REALobject self, double width, double height,
                                           double fraction, RBBoolean flip,
                                           RBBoolean proportionally) {
  return TransformedImage(self, [&](id image) {
    // This selector reaches the method that does the drawing directly, while the other three
    // arrive there through a second message.
    return objc::send<id>(image,
                          objc::sel<"imageByScalingToSizeQVX:fraction:flipImage:proportionally:">(),
                          NarrowedSize(width, height), static_cast<float>(fraction),
                          static_cast<BOOL>(flip), static_cast<BOOL>(proportionally));
  });
}
