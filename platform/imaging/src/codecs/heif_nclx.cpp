// The colour a HEIF file describes by code points (its nclx colour box) as an ICC profile
// built with lcms2, so that the bitmap carries it like a profile the file held: Display P3,
// BT.2020 and the other primaries with their white point, and the transfer curves an ICC curve
// can state (sRGB, BT.709's family, pure gammas, linear). What is plain sRGB gives no profile,
// as untagged pixels are sRGB; PQ and HLG, which no such curve states, give none either.
#include <lcms2.h>
#include <libheif/heif.h>

#include <memory>
#include <string>
#include <vector>

#include "codecs/heif.hpp"
#include "color/lcms_handles.hpp"

namespace imaging::codec {

namespace {

struct CurveRelease {
  void operator()(cmsToneCurve *curve) const { cmsFreeToneCurve(curve); }
};
struct MluRelease {
  void operator()(cmsMLU *mlu) const { cmsMLUfree(mlu); }
};

// lcms2's parametric curve (type and parameters) for a transfer code; type 0 for none.
struct Curve {
  int type = 0;
  cmsFloat64Number params[5] = {};
};

Curve curve_for(int transfer) {
  switch (transfer) {
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_unspecified:
      return {4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}};
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
      return {4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081}};
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
      return {1, {2.2}};
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
      return {1, {2.8}};
    case heif_transfer_characteristic_linear:
      return {1, {1.0}};
    default:
      return {};
  }
}

bool plain_srgb(const heif_color_profile_nclx &nclx) {
  const bool srgb_primaries = nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                              nclx.color_primaries == heif_color_primaries_unspecified;
  const bool srgb_curve =
      nclx.transfer_characteristics == heif_transfer_characteristic_IEC_61966_2_1 ||
      nclx.transfer_characteristics == heif_transfer_characteristic_unspecified;
  return srgb_primaries && srgb_curve;
}

std::string description_of(const heif_color_profile_nclx &nclx) {
  if (nclx.color_primaries == heif_color_primaries_SMPTE_EG_432_1 &&
      curve_for(nclx.transfer_characteristics).params[0] == 2.4) {
    return "Display P3";
  }
  return "HEIF colour primaries " + std::to_string(int(nclx.color_primaries)) + ", transfer " +
         std::to_string(int(nclx.transfer_characteristics));
}

// The profile's bytes; empty when lcms2 cannot make them.
std::vector<std::uint8_t> built_profile(const heif_color_profile_nclx &nclx, const Curve &curve) {
  const cmsContext context = color::QuietContext();
  const cmsCIExyY white{nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
  const cmsCIExyYTRIPLE primaries{{nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
                                  {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
                                  {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0}};
  std::unique_ptr<cmsToneCurve, CurveRelease> tone(
      cmsBuildParametricToneCurve(context, curve.type, curve.params));
  if (tone == nullptr) return {};
  cmsToneCurve *curves[3] = {tone.get(), tone.get(), tone.get()};
  color::ProfileHandle profile(cmsCreateRGBProfileTHR(context, &white, &primaries, curves));
  std::unique_ptr<cmsMLU, MluRelease> text(cmsMLUalloc(context, 1));
  if (!profile || text == nullptr ||
      !cmsMLUsetASCII(text.get(), "en", "US", description_of(nclx).c_str()) ||
      !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text.get())) {
    return {};
  }
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  return bytes;
}

}  // namespace

ProfileRef nclx_profile(const heif_color_profile_nclx &nclx) {
  if (plain_srgb(nclx)) return nullptr;
  const Curve curve = curve_for(nclx.transfer_characteristics);
  if (curve.type == 0 || !(nclx.color_primary_white_y > 0) || !(nclx.color_primary_red_y > 0) ||
      !(nclx.color_primary_green_y > 0) || !(nclx.color_primary_blue_y > 0)) {
    return nullptr;
  }
  const std::vector<std::uint8_t> bytes = built_profile(nclx, curve);
  return profile_from_bytes(bytes.data(), bytes.size(), ColorModel::RGB);
}

}  // namespace imaging::codec
