// The colour profile of a TIFF page: its ICC profile tag (34675), read and written per page.
#pragma once

#include <tiffio.h>

#include "codecs/limits.hpp"
#include "color/transforms.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

// The current directory's profile for pixels of `model`, or null (none, over kMaxProfileBytes,
// or not usable for the pixels). Not counted in the load's budget: for a CMYK page's inks,
// held only while that page is read.
ProfileRef tiff_profile(TIFF *tiff, ColorModel model);

// The same for the profile a decoded page keeps, counted in the load's budget; fails when it is
// over what is left.
Result<ProfileRef> kept_tiff_profile(TIFF *tiff, ColorModel model, LoadBudget &budget);

// The conversion of CMYK ink samples of `bits` (8 or 16) into sRGB RGB pixels of the same depth
// (with room for an alpha sample after them when `alpha`, which it leaves alone); null without
// a CMYK profile or when lcms2 cannot use it (the plain ink formula then).
color::TransformRef tiff_cmyk_to_srgb(const ProfileRef &profile, int bits, bool alpha);

// Tags the directory being written with the bitmap's profile, when it describes the page's
// pixels of `written`.
void write_tiff_profile(TIFF *tiff, const Bitmap &bitmap, ColorModel written);

}  // namespace imaging::codec
