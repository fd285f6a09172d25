// The colour profile of a TIFF page: its ICC profile tag (34675), read and written per page.
#pragma once

#include <tiffio.h>

#include "imaging/color_profile.hpp"

namespace imaging::codec {

// The current directory's profile for pixels of `model`, or null (none, over kMaxProfileBytes,
// or not usable for the pixels).
ProfileRef tiff_profile(TIFF *tiff, ColorModel model);

// Tags the directory being written with the bitmap's profile, when it describes the page's
// pixels of `written`.
void write_tiff_profile(TIFF *tiff, const Bitmap &bitmap, ColorModel written);

}  // namespace imaging::codec
