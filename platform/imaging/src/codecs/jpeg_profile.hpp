// The colour profile of a JPEG: APP2 markers "ICC_PROFILE\0", each carrying its sequence
// number (1-based) and the count of markers, joined in order. Markers that are missing,
// repeated, out of order, or that disagree on the count give no profile; so does a joined
// profile over kMaxProfileBytes (checked before anything is joined). Writing splits the
// bitmap's profile into such markers (libjpeg-turbo's writer).
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "codecs/limits.hpp"
#include "color/transforms.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

// Before jpeg_read_header: keeps the APP2 markers for jpeg_profile.
void request_jpeg_profile(jpeg_decompress_struct &cinfo);

// After jpeg_read_header (before jpeg_finish_decompress, which frees the markers): the profile
// for pixels of `model`, or null, counted in the load's budget; fails when it is over what is
// left.
Result<ProfileRef> jpeg_profile(const jpeg_decompress_struct &cinfo, ColorModel model,
                                LoadBudget &budget);

// The conversion of a CMYK profile's 8-bit ink rows (`inverted`: Adobe's 255 − ink) into sRGB
// RGB rows; null without a CMYK profile or when lcms2 cannot use it (the codecs' formula then).
color::TransformRef jpeg_cmyk_to_srgb(const ProfileRef &profile, bool inverted);

// After jpeg_start_compress: the bitmap's profile as APP2 markers, when it describes the file's
// pixels of `written`.
void write_jpeg_profile(jpeg_compress_struct &cinfo, const Bitmap &bitmap, ColorModel written);

}  // namespace imaging::codec
