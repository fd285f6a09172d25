// Opening and checking the profiles files carry, with lcms2.
#include "imaging/color_profile.hpp"

#include <lcms2.h>

#include <new>

#include "color/lcms_handles.hpp"
#include "color/transforms.hpp"

namespace imaging {
namespace {

// Signatures are compared as the 32-bit words a profile holds: a hostile profile's word need not
// be one of lcms2's enumerators, and holding it in the enum type would be undefined.
bool SpaceMatches(cmsUInt32Number space, ColorModel pixels) {
  switch (pixels) {
    case ColorModel::Gray:
      return space == cmsSigGrayData;
    case ColorModel::RGB:
      return space == cmsSigRgbData;
    case ColorModel::CMYK:
      return space == cmsSigCmykData;
  }
  return false;
}

std::string DescriptionOf(cmsHPROFILE profile) {
  char text[256] = {};
  const cmsUInt32Number got =
      cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  if (got == 0) return {};
  return std::string(text);
}

// A profile lcms2 can use for drawing: it opens, describes the pixels' colour space, and can
// take part in a transform to or from sRGB in the usual direction (its tags are readable).
bool Usable(cmsHPROFILE profile, ColorModel pixels) {
  if (!SpaceMatches(cmsUInt32Number(cmsGetColorSpace(profile)), pixels)) return false;
  const cmsUInt32Number kind = cmsUInt32Number(cmsGetDeviceClass(profile));
  if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
    return false;  // describes no device's pixels
  }
  return cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) != 0;
}

}  // namespace

ProfileRef profile_from_bytes(const std::uint8_t *bytes, std::size_t size, ColorModel pixels) {
  if (bytes == nullptr || size == 0 || size > kMaxProfileBytes) return nullptr;
  color::ProfileHandle opened(
      cmsOpenProfileFromMemTHR(color::QuietContext(), bytes, cmsUInt32Number(size)));
  if (!opened || !Usable(opened.get(), pixels)) return nullptr;
  auto made = std::shared_ptr<ColorProfile>(new (std::nothrow) ColorProfile());
  if (made == nullptr) return nullptr;
  try {
    made->bytes.assign(bytes, bytes + size);
    made->space = pixels;
    made->description = DescriptionOf(opened.get());
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  if (!color::converts_to_srgb(*made)) return nullptr;  // fails in lcms2 later: no profile
  return made;
}

ProfileRef srgb_profile() {
  color::ProfileHandle srgb(cmsCreate_sRGBProfileTHR(color::QuietContext()));
  if (!srgb) return nullptr;
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(srgb.get(), nullptr, &size) || size == 0) return nullptr;
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(srgb.get(), bytes.data(), &size)) return nullptr;
  return profile_from_bytes(bytes.data(), bytes.size(), ColorModel::RGB);
}

const char *color_model_name(ColorModel model) {
  switch (model) {
    case ColorModel::Gray:
      return "Gray";
    case ColorModel::CMYK:
      return "CMYK";
    case ColorModel::RGB:
      break;
  }
  return "RGB";
}

}  // namespace imaging
