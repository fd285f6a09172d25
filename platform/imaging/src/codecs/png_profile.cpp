#include "codecs/png_profile.hpp"

namespace imaging::codec {

void request_png_profile(png_structp png) { png_set_chunk_malloc_max(png, kMaxProfileBytes); }

Result<ProfileRef> png_profile(png_structp png, png_infop info, ColorModel model,
                               LoadBudget &budget) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0) {
    return budget.profile(profile, length, model);
  }
  int intent = 0;
  if (model == ColorModel::RGB && png_get_sRGB(png, info, &intent) != 0) return srgb_profile();
  return ProfileRef{};
}

void write_png_profile(png_structp png, png_infop info, const Bitmap &bitmap, ColorModel written) {
  if (!bitmap.profile || bitmap.profile->space != written) return;
  const ColorProfile &p = *bitmap.profile;
  // lcms2 has opened the profile already. libpng's own checks would refuse some widely used
  // profiles (the older sRGB profiles it knows as "incorrect") and fail the whole file.
  png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  png_set_benign_errors(png, 1);
  png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, p.bytes.data(),
               png_uint_32(p.bytes.size()));
}

}  // namespace imaging::codec
