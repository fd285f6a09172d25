// The image's encoded data as host strings and a view of its representations.
#include <functional>

#include "Foundation/Foundation.h"
#include "classes/image_rows.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "core/guarded_call.h"
#include "family/host_entries.h"
#include "family/instance.h"

namespace {

// The five plain getters: the data goes to the innermost pool of the moment.
template <objc::selector_name Selector>
REALstring EncodedData(REALobject self) {
  REALstring result = nullptr;
  GuardedCall(
      [&] { result = StringFromNSData(objc::send<id>(HeldObject(self), objc::sel<Selector>())); });
  return result;
}

// Reads one pixel dimension of one representation, chosen by the selector. A nil image, a negative
// index or one past the end answers 0.
template <objc::selector_name PixelSelector>
int32_t RepresentationPixels(REALobject self, int32_t index) {
  int32_t result = 0;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr || index < 0) return;
    id reps = objc::send<id>(image, objc::sel<"representations">());
    if (reps == nullptr) return;
    // objectAtIndex: raises an exception outside the array, so the bound is tested first: with
    // three representations, index 2 is read and index 3 answers 0.
    if (static_cast<unsigned>(index) >= objc::send<unsigned>(reps, objc::sel<"count">())) return;
    id rep = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), static_cast<unsigned>(index));
    if (rep == nullptr) return;
    result = objc::send<int>(rep, objc::sel<PixelSelector>());
  });
  return result;
}

// The running value over every representation: M = 0 stands for none met yet.
template <objc::selector_name PixelSelector>
int32_t FoldPixels(REALobject self, bool (*replaces)(int32_t running, int32_t value)) {
  int32_t result = 0;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    id reps = objc::send<id>(image, objc::sel<"representations">());
    if (reps == nullptr) return;
    unsigned count = objc::send<unsigned>(reps, objc::sel<"count">());
    // Widths of 32, 16 and 128 take a minimum through 32, 16, 16 and a maximum through 32, 32,
    // 128. With no representations the value stays 0.
    int32_t running = 0;
    for (unsigned i = 0; i < count; ++i) {
      id rep = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), i);
      if (rep == nullptr) continue;
      int32_t value = objc::send<int>(rep, objc::sel<PixelSelector>());
      if (replaces(running, value)) running = value;
    }
    result = running;
  });
  return result;
}

// The test for 0 lets the first value in; without it a minimum starting at 0 would never give way
// to a positive width.
bool ReplacesMinimum(int32_t running, int32_t value) { return running == 0 || running > value; }
// Starting from 0 needs no special case here, as any positive value is larger.
bool ReplacesMaximum(int32_t running, int32_t value) { return value > running; }

}  // namespace

// This and the BMP, PNG and JPEG getters send category selectors, so the category must be
// installed on NSImage before they are called.
REALstring ImageGIFRepresentation(REALobject self) {
  return EncodedData<"GIFRepresentationQVX">(self);
}
REALstring ImageBMPRepresentation(REALobject self) {
  return EncodedData<"BMPRepresentationQVX">(self);
}
REALstring ImagePNGRepresentation(REALobject self) {
  return EncodedData<"PNGRepresentationQVX">(self);
}
REALstring ImageJPEGRepresentation(REALobject self) {
  return EncodedData<"JPEGRepresentationQVX">(self);
}
// The one getter of the five that sends a method of Cocoa's own NSImage instead of one from the
// category.
REALstring ImageTIFFRepresentation(REALobject self) {
  return EncodedData<"TIFFRepresentation">(self);
}

REALstring ImageJPEGRepresentationWithCompressionFactor(REALobject self, double factor) {
  REALstring result = nullptr;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    id data = objc::send<id>(image, objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(),
                             static_cast<float>(factor));
    // The conversion happens inside the pooled call because the data is autoreleased: once the
    // pool drains, the pointer may no longer be valid.
    result = StringFromNSData(data);
  });
  return result;
}

// The compression number goes to Cocoa as the host gave it, without a range check, and the factor
// is narrowed to float. A nil image answers a null string.
REALstring ImageTIFFRepresentationUsingCompression(REALobject self, int32_t comp, double factor) {
  REALstring result = nullptr;
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    id data = objc::send<id>(image, objc::sel<"TIFFRepresentationUsingCompression:factor:">(),
                             static_cast<unsigned>(comp), static_cast<float>(factor));
    result = StringFromNSData(data);
  });
  return result;
}

// Counts pixels of a single representation, unlike ImageHeight, which reads the height from the
// image's size.
int32_t ImageRepresentationHeight(REALobject self, int32_t index) {
  return RepresentationPixels<"pixelsHigh">(self, index);
}
int32_t ImageRepresentationWidth(REALobject self, int32_t index) {
  return RepresentationPixels<"pixelsWide">(self, index);
}

REALarray ImageRepresentations(REALobject self) {
  // Made before the guarded call with an upper bound of -1, which means no elements, so a nil
  // image gives the host an empty array and not a null one.
  REALarray result = rb::RuntimeArrayCreateSingleDimBoundedArray(REAL_ARRAY_KIND_OBJECT, -1);
  PooledGuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    FillImageRepArray(result, objc::send<id>(image, objc::sel<"representations">()));
  });
  return result;
}

// Width and height are folded separately, so the two minimums need not belong to one
// representation: 16 by 64 and 32 by 32 give a minimum width of 16 and a minimum height of 32.
int32_t ImageMinimumPixelWidth(REALobject self) {
  return FoldPixels<"pixelsWide">(self, ReplacesMinimum);
}
int32_t ImageMinimumPixelHeight(REALobject self) {
  return FoldPixels<"pixelsHigh">(self, ReplacesMinimum);
}
// Like the minimums, this answers 0 when there is no image or no representation to measure.
int32_t ImageMaximumPixelWidth(REALobject self) {
  return FoldPixels<"pixelsWide">(self, ReplacesMaximum);
}
int32_t ImageMaximumPixelHeight(REALobject self) {
  return FoldPixels<"pixelsHigh">(self, ReplacesMaximum);
}

int32_t ImageRepresentationsCount(REALobject self) {
  int32_t result = 0;
  GuardedCall([&] {
    id image = HeldObject(self);
    if (image == nullptr) return;
    id reps = objc::send<id>(image, objc::sel<"representations">());
    if (reps != nullptr)
      result = static_cast<int32_t>(objc::send<unsigned>(reps, objc::sel<"count">()));
  });
  return result;
}
