#include "color_profile_facts.hpp"

#include <lcms2.h>

#include <vector>

#include "host/host.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"

namespace qvx {
namespace {

id first_representation(const host::Object &image) {
  const auto address = host::Host::instance().property_as<int32_t>(image, "Handle");
  id cocoa_image = reinterpret_cast<id>(static_cast<std::intptr_t>(address));
  if (cocoa_image == nullptr) return nullptr;
  id reps = objc::send<id>(cocoa_image, objc::sel<"representations">());
  if (reps == nullptr || objc::send<unsigned>(reps, objc::sel<"count">()) == 0) return nullptr;
  return objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
}

id profile_data(id rep) {
  Class bitmap = objc_getClass("NSBitmapImageRep");
  if (rep == nullptr || bitmap == nullptr ||
      objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), bitmap) == NO) {
    return nullptr;
  }
  id key = objc::send<id>(objc_getClass("NSString"), objc::sel<"stringWithUTF8String:">(),
                          "NSImageColorSyncProfileData");
  return objc::send<id>(rep, objc::sel<"valueForProperty:">(), key);
}

std::string space_name(cmsColorSpaceSignature space) {
  switch (space) {
    case cmsSigRgbData:
      return "RGB";
    case cmsSigGrayData:
      return "Gray";
    case cmsSigCmykData:
      return "CMYK";
    default:
      break;
  }
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char((unsigned(space) >> shift) & 0xff);
  return text;
}

}  // namespace

std::optional<ColorProfileFacts> read_color_profile(const host::Object &image) {
  id data = profile_data(first_representation(image));
  if (data == nullptr) return std::nullopt;
  const void *bytes = objc::send<const void *>(data, objc::sel<"bytes">());
  const unsigned length = objc::send<unsigned>(data, objc::sel<"length">());
  ColorProfileFacts facts;
  facts.size = length;
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes, length);
  if (profile == nullptr) return facts;  // kept by the representation, so it did open there
  char text[256] = {};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) != 0) {
    facts.description = text;
  }
  facts.color_space = space_name(cmsGetColorSpace(profile));
  cmsCloseProfile(profile);
  return facts;
}

}  // namespace qvx
