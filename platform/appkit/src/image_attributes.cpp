// NSImage's attributes that only describe the image to Cocoa's caching and matching: the cache
// mode, the template flag, flipping, the background colour, the caching and matching flags,
// and the two actions on caches and incremental loads.
//
// Images here are decoded whole when they are made, so -cancelIncrementalLoad never has a load
// to stop and leaves the image as it is. The only offscreen caches are the NSCachedImageRep
// representations that lockFocus draws into; -recache drops them (found by class name, so an
// AppKit built without them has none to drop). The flags are kept as given and answered back,
// as Cocoa's are; none is checked or clamped.
#include <cstdint>
#include <vector>

#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "image_attributes.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// The Boolean attributes, each one bit of ImageAttributes::changed_flags.
enum Flag : unsigned {
  kTemplate,
  kFlipped,
  kCacheDepthMatchesImageDepth,
  kUsesEPSOnResolutionMismatch,
  kPrefersColorMatch,
  kMatchesOnMultipleResolution,
  kCachedSeparately,
  kDataRetained,
  kScalesWhenResized,
  kFlagCount,
};

// Cocoa's documented defaults: only colour matching and multiple-resolution matching start on.
constexpr BOOL kDefaults[kFlagCount] = {NO, NO, NO, NO, YES, YES, NO, NO, NO};
static_assert(kFlagCount <= 16, "changed_flags holds one bit a flag");

appkit::ImageAttributes &AttributesOf(id image) { return appkit::IvarsOf(image).attributes; }

template <Flag F>
BOOL GetFlag(id self, SEL) {
  bool changed = (AttributesOf(self).changed_flags >> F) & 1u;
  return (kDefaults[F] != NO) != changed ? YES : NO;
}

template <Flag F>
void SetFlag(id self, SEL, BOOL value) {
  std::uint16_t &bits = AttributesOf(self).changed_flags;
  const auto bit = static_cast<std::uint16_t>(1u << F);
  bool differs = (value != NO) != (kDefaults[F] != NO);
  bits = static_cast<std::uint16_t>(differs ? bits | bit : bits & ~bit);
}

NSUInteger CacheMode(id self, SEL) { return AttributesOf(self).cache_mode; }
void SetCacheMode(id self, SEL, NSUInteger mode) { AttributesOf(self).cache_mode = mode; }

// Colours are immutable, so keeping the colour itself is Cocoa's copy of it: the colour set is
// the colour answered.
void SetBackgroundColor(id self, SEL, id color) {
  if (color != nullptr && !objc::is_kind_of(color, objc::cls<"NSColor">())) {
    objc::raise("NSInvalidArgumentException", "-[NSImage setBackgroundColor:]: not an NSColor");
  }
  id &slot = AttributesOf(self).background_color;
  if (slot == color) return;
  objc_retain(color);
  objc_release(slot);
  slot = color;
}

id BackgroundColor(id self, SEL) {
  id color = AttributesOf(self).background_color;
  if (color != nullptr) return color;
  return objc::send<id>(objc::cls<"NSColor">(), objc::sel<"clearColor">());
}

// The image's cached representations (what lockFocus drew into, Cocoa's offscreen caches),
// and whether another representation has pixels to draw from.
bool CachesAndSource(id image, Class cached, std::vector<id> &caches) {
  bool source = false;
  for (id rep : appkit::RepresentationList(image)) {
    if (objc::is_kind_of(rep, cached)) {
      caches.push_back(rep);
    } else if (appkit::RepresentationHasPixels(rep)) {
      source = true;
    }
  }
  return source;
}

// Caches go so that the next drawing is made again from the representations they were drawn
// from. A cache that is all the image holds is its content, not a copy of it, and stays.
void Recache(id self, SEL) {
  Class cached = objc::cls<"NSCachedImageRep">();
  if (cached == nullptr) return;
  std::vector<id> caches;
  if (!CachesAndSource(self, cached, caches)) return;
  for (id rep : caches) objc::send<void>(self, objc::sel<"removeRepresentation:">(), rep);
}

void CancelIncrementalLoad(id, SEL) {}

}  // namespace

namespace appkit {

void ReleaseImageAttributes(id image) {
  ImageAttributes &a = AttributesOf(image);
  objc_release(a.background_color);
  a.background_color = nullptr;
}

void RegisterImageAttributes() {
  cf::AddInstanceMethods(
      ImageClass(),
      {
          {"cacheMode", cf::Imp(CacheMode), "I8@0:4"},
          {"setCacheMode:", cf::Imp(SetCacheMode), "v12@0:4I8"},
          {"backgroundColor", cf::Imp(BackgroundColor), "@8@0:4"},
          {"setBackgroundColor:", cf::Imp(SetBackgroundColor), "v12@0:4@8"},
          {"recache", cf::Imp(Recache), "v8@0:4"},
          {"cancelIncrementalLoad", cf::Imp(CancelIncrementalLoad), "v8@0:4"},
          {"isTemplate", cf::Imp(GetFlag<kTemplate>), "c8@0:4"},
          {"setTemplate:", cf::Imp(SetFlag<kTemplate>), "v12@0:4c8"},
          {"isFlipped", cf::Imp(GetFlag<kFlipped>), "c8@0:4"},
          {"setFlipped:", cf::Imp(SetFlag<kFlipped>), "v12@0:4c8"},
          {"cacheDepthMatchesImageDepth", cf::Imp(GetFlag<kCacheDepthMatchesImageDepth>), "c8@0:4"},
          {"setCacheDepthMatchesImageDepth:", cf::Imp(SetFlag<kCacheDepthMatchesImageDepth>),
           "v12@0:4c8"},
          {"usesEPSOnResolutionMismatch", cf::Imp(GetFlag<kUsesEPSOnResolutionMismatch>), "c8@0:4"},
          {"setUsesEPSOnResolutionMismatch:", cf::Imp(SetFlag<kUsesEPSOnResolutionMismatch>),
           "v12@0:4c8"},
          {"prefersColorMatch", cf::Imp(GetFlag<kPrefersColorMatch>), "c8@0:4"},
          {"setPrefersColorMatch:", cf::Imp(SetFlag<kPrefersColorMatch>), "v12@0:4c8"},
          {"matchesOnMultipleResolution", cf::Imp(GetFlag<kMatchesOnMultipleResolution>), "c8@0:4"},
          {"setMatchesOnMultipleResolution:", cf::Imp(SetFlag<kMatchesOnMultipleResolution>),
           "v12@0:4c8"},
          {"isCachedSeparately", cf::Imp(GetFlag<kCachedSeparately>), "c8@0:4"},
          {"setCachedSeparately:", cf::Imp(SetFlag<kCachedSeparately>), "v12@0:4c8"},
          {"isDataRetained", cf::Imp(GetFlag<kDataRetained>), "c8@0:4"},
          {"setDataRetained:", cf::Imp(SetFlag<kDataRetained>), "v12@0:4c8"},
          {"scalesWhenResized", cf::Imp(GetFlag<kScalesWhenResized>), "c8@0:4"},
          {"setScalesWhenResized:", cf::Imp(SetFlag<kScalesWhenResized>), "v12@0:4c8"},
      });
}

}  // namespace appkit
