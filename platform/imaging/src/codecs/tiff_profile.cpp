/*
 * Carries ICC profiles between a TIFF directory and a bitmap, and builds the lcms2 transform that
 * turns CMYK inks into sRGB; both readers share one tag lookup and differ in whether the load
 * budget counts the result.
 */
#include "codecs/tiff_profile.hpp"

#include <lcms2.h>

namespace imaging::codec {

namespace {

// The directory's profile tag, as libtiff holds it; length 0 when it has none.
const std::uint8_t *profile_tag(TIFF *tiff, std::uint32_t &length) {
  void *bytes = nullptr;
  // The bytes stay libtiff's: never free them, and use them before the directory changes or the
  // handle closes.
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &bytes) != 1 || bytes == nullptr) {
    length = 0;
    return nullptr;
  }
  return static_cast<const std::uint8_t *>(bytes);
}

}  // namespace

ProfileRef tiff_profile(TIFF *tiff, ColorModel model) {
  std::uint32_t length = 0;
  const std::uint8_t *bytes = profile_tag(tiff, length);
  return profile_from_bytes(bytes, length, model);
}

Result<ProfileRef> kept_tiff_profile(TIFF *tiff, ColorModel model, LoadBudget &budget) {
  std::uint32_t length = 0;
  const std::uint8_t *bytes = profile_tag(tiff, length);
  return budget.profile(bytes, length, model);
}

color::TransformRef tiff_cmyk_to_srgb(const ProfileRef &profile, int bits, bool alpha) {
  if (!profile || profile->space != ColorModel::CMYK || (bits != 8 && bits != 16)) return nullptr;
  const cmsUInt32Number bytes = cmsUInt32Number(bits / 8);
  const color::Format in = COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | BYTES_SH(bytes);
  // The extra channel only widens the output pixel: 8-bit with alpha steps 4 bytes, without it 3.
  const color::Format out =
      COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(bytes) | EXTRA_SH(alpha ? 1 : 0);
  return color::to_srgb(*profile, in, out);
}

void write_tiff_profile(TIFF *tiff, const Bitmap &bitmap, ColorModel written) {
  // A 1-bit CMYK bitmap is written as RGB, so its CMYK profile is left out here.
  if (!bitmap.profile || bitmap.profile->space != written) return;
  const std::vector<std::uint8_t> &bytes = bitmap.profile->bytes;
  // The count goes through varargs, so the cast must give exactly the 32-bit type libtiff reads.
  TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(bytes.size()), bytes.data());
}

}  // namespace imaging::codec
