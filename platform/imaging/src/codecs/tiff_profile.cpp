#include "codecs/tiff_profile.hpp"

namespace imaging::codec {

ProfileRef tiff_profile(TIFF *tiff, ColorModel model) {
  std::uint32_t length = 0;
  void *bytes = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &bytes) != 1 || bytes == nullptr) {
    return nullptr;
  }
  return profile_from_bytes(static_cast<const std::uint8_t *>(bytes), length, model);
}

void write_tiff_profile(TIFF *tiff, const Bitmap &bitmap, ColorModel written) {
  if (!bitmap.profile || bitmap.profile->space != written) return;
  const std::vector<std::uint8_t> &bytes = bitmap.profile->bytes;
  TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(bytes.size()), bytes.data());
}

}  // namespace imaging::codec
