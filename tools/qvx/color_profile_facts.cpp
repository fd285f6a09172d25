/*
 * Finds the ICC profile of an image's first representation through Objective-C messages, then has
 * lcms2 describe it. read_color_profile drives the steps and keeps three answers apart: a failure
 * with its reason, success without a profile, and success with facts. Exceptions raised during the
 * lookup become failure texts through reason_of.
 */
#include "color_profile_facts.hpp"

#include <lcms2.h>

#include <vector>

#include "host/host.hpp"
#include "objc/exception.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"

namespace qvx {
namespace {

id first_representation(const host::Object &image) {
  const auto address = host::Host::instance().property_as<int32_t>(image, "Handle");
  id cocoa_image = reinterpret_cast<id>(static_cast<std::intptr_t>(address));
  if (cocoa_image == nullptr) return nullptr;
  id reps = objc::send<id>(cocoa_image, objc::sel<"representations">());
  // objectAtIndex: raises on an empty array, so the count is asked first.
  if (reps == nullptr || objc::send<unsigned>(reps, objc::sel<"count">()) == 0) return nullptr;
  return objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
}

// The profile's data, nil when the representation carries none; throws what Cocoa raised.
id profile_data(id rep, bool &key_made) {
  // Set before the early return, so that a representation that is no bitmap counts as carrying no
  // profile, not as a failed key.
  key_made = true;
  Class bitmap = objc_getClass("NSBitmapImageRep");
  if (rep == nullptr || bitmap == nullptr ||
      objc::send<BOOL>(rep, objc::sel<"isKindOfClass:">(), bitmap) == NO) {
    return nullptr;
  }
  id key = objc::send<id>(objc_getClass("NSString"), objc::sel<"stringWithUTF8String:">(),
                          "NSImageColorSyncProfileData");
  key_made = key != nullptr;
  return key == nullptr ? nullptr : objc::send<id>(rep, objc::sel<"valueForProperty:">(), key);
}

// The reason of an exception Cocoa raised at the tool's own calls.
std::string reason_of(const objc::Exception &raised) {
  // Asking for the reason sends messages that can raise too. In that case, or when the text is
  // missing or empty, the fixed sentence below is used, so the failure always has words.
  try {
    id reason = objc::send<id>(raised.object(), objc::sel<"reason">());
    const char *text =
        reason == nullptr ? nullptr : objc::send<const char *>(reason, objc::sel<"UTF8String">());
    if (text != nullptr && *text != '\0') return text;
  } catch (const objc::Exception &) {
  }
  return "Cocoa raised an exception reading the colour profile";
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
  // Takes the signature's bytes from the highest down: 0x4C616220 gives 'L', 'a', 'b' and a space,
  // so the name "Lab " keeps its trailing blank.
  for (int shift = 24; shift >= 0; shift -= 8) text += char((unsigned(space) >> shift) & 0xff);
  return text;
}

}  // namespace

Outcome<std::optional<ColorProfileFacts>> read_color_profile(const host::Object &image) {
  using Result = Outcome<std::optional<ColorProfileFacts>>;
  id data = nullptr;
  bool key_made = true;
  try {
    data = profile_data(first_representation(image), key_made);
  } catch (const objc::Exception &raised) {
    return Result::fail(reason_of(raised));
  }
  // Must come before the test of data, which is null in this case too and would pass for an image
  // without a profile.
  if (!key_made) return Result::fail("could not make the colour profile's key");
  if (data == nullptr) return Result::ok(std::nullopt);
  const void *bytes = objc::send<const void *>(data, objc::sel<"bytes">());
  const unsigned length = objc::send<unsigned>(data, objc::sel<"length">());
  ColorProfileFacts facts;
  // Filled in before lcms2 opens the data, so a profile it cannot open is still reported by its
  // size, with the other facts empty.
  facts.size = length;
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes, length);
  if (profile == nullptr) return Result::ok(facts);  // kept by the representation: it opened
  char text[256] = {};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) != 0) {
    facts.description = text;
  }
  facts.color_space = space_name(cmsGetColorSpace(profile));
  cmsCloseProfile(profile);
  return Result::ok(facts);
}

}  // namespace qvx
