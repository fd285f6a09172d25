// -[NSBitmapImageRep valueForProperty:] and -setProperty:withValue:: the colour profile the
// pixels carry, as NSImageColorSyncProfileData; the frames of a GIF or WebP file, as
// NSImageFrameCount (read only).
#include <new>

#include "AppKit/NSBitmapImageRep.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "Foundation/DataOverBytes.hpp"
#include "bitmap_rep_internal.hpp"
#include "drawing_internal.hpp"
#include "imaging/color_profile.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// Matches by content, so a key built at run time works as well as the constant. Nil and keys that
// are not strings are turned away before isEqualToString: is sent.
bool IsKey(id key, NSString *name) {
  return key != nullptr && objc::is_kind_of(key, objc::cls<"NSString">()) &&
         objc::send<BOOL>(key, objc::sel<"isEqualToString:">(), name) != NO;
}

bool IsProfileKey(id key) { return IsKey(key, NSImageColorSyncProfileData); }

// An autoreleased NSData over the profile's own bytes, which it keeps alive.
id DataOfProfile(const imaging::ProfileRef &profile) {
  // The heap-held reference is the data's owner and is deleted by the callback. It keeps the bytes
  // valid even after SetProperty gives the representation another profile.
  auto *kept = new (std::nothrow) imaging::ProfileRef(profile);
  if (kept == nullptr) return nullptr;
  return ns::DataOverBytes(
      kept->get()->bytes.data(), unsigned(kept->get()->bytes.size()),
      [](void *owner) { delete static_cast<imaging::ProfileRef *>(owner); }, kept);
}

id ValueForProperty(id self, SEL, id key) {
  appkit::BitmapStore *store = appkit::StoreOfBitmap(self);
  if (store == nullptr) return nullptr;
  if (IsKey(key, NSImageFrameCount)) {
    // A count of 0 means none was recorded, so the answer is nil and not an NSNumber of 0.
    // KeepFrameCount records one only for GIF and WebP, on the first representation.
    if (store->frame_count == 0) return nullptr;
    return objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithInt:">(),
                          store->frame_count);
  }
  if (!IsProfileKey(key) || !store->layout.profile) return nullptr;
  return DataOfProfile(store->layout.profile);
}

// Changes only the profile attached to the layout; no sample is converted. Any other key, the
// frame count included, is ignored without an exception.
void SetProperty(id self, SEL, id key, id value) {
  appkit::BitmapStore *store = appkit::StoreOfBitmap(self);
  if (store == nullptr || !IsProfileKey(key)) return;
  // Starts empty, so a nil value or one that is not an NSData removes the current profile.
  imaging::ProfileRef profile;
  if (value != nullptr && objc::is_kind_of(value, objc::cls<"NSData">())) {
    const auto *bytes = objc::send<const std::uint8_t *>(value, objc::sel<"bytes">());
    const unsigned length = objc::send<unsigned>(value, objc::sel<"length">());
    profile = imaging::profile_from_bytes(bytes, length, store->layout.model);
  }
  store->layout.profile = std::move(profile);
}

}  // namespace

namespace appkit {

// The offsets in the type strings assume 4-byte pointers: self at 0, selector at 4, key at 8,
// value at 12, 16 bytes in all.
void RegisterBitmapProperties() {
  cf::AddInstanceMethods(BitmapRepClass(),
                         {
                             {"valueForProperty:", cf::Imp(ValueForProperty), "@12@0:4@8"},
                             {"setProperty:withValue:", cf::Imp(SetProperty), "v16@0:4@8@12"},
                         });
}

}  // namespace appkit
