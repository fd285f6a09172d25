/*
 * Builds ICC profiles through lcms2 and returns them as bytes. Each maker creates a profile handle
 * and passes it to Saved, which serialises and closes it, so no handle leaves these functions. A
 * null handle becomes an empty vector there, which spares the makers a check.
 */
#include "made_profiles.hpp"

#include <lcms2.h>

namespace qvxtest {
namespace {

// The profile's bytes as lcms2 saves them; the profile is closed.
std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
  std::vector<std::uint8_t> bytes;
  if (profile == nullptr) return bytes;
  cmsUInt32Number size = 0;
  // The first call, without a buffer, only reports the size; the second fills the buffer.
  if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  cmsCloseProfile(profile);
  return bytes;
}

void Describe(cmsHPROFILE profile, const char *description) {
  cmsMLU *text = cmsMLUalloc(nullptr, 1);
  if (text == nullptr) return;
  cmsMLUsetASCII(text, "en", "US", description);
  // The tag keeps its own copy of the text, so the text is freed here either way.
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
}

}  // namespace

std::vector<std::uint8_t> RgbProfile(const Primaries &p, const char *description) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {
      {p.red_x, p.red_y, 1}, {p.green_x, p.green_y, 1}, {p.blue_x, p.blue_y, 1}};
  cmsToneCurve *gamma = cmsBuildGamma(nullptr, 2.2);
  if (gamma == nullptr) return {};
  // All three channels share one curve. The profile copies it, so it is freed once, whatever the
  // outcome.
  cmsToneCurve *curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE made = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  if (made != nullptr && description != nullptr) Describe(made, description);
  return Saved(made);
}

std::vector<std::uint8_t> AdobeRgbProfile() {
  return RgbProfile(kAdobeRgbPrimaries, "Adobe RGB (1998)");
}

std::vector<std::uint8_t> GreyProfile(double gamma) {
  cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
  if (curve == nullptr) return {};
  cmsHPROFILE made = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return Saved(made);
}

std::vector<std::uint8_t> LabProfile() { return Saved(cmsCreateLab4Profile(nullptr)); }

std::vector<std::uint8_t> SrgbProfile() { return Saved(cmsCreate_sRGBProfile()); }

}  // namespace qvxtest
