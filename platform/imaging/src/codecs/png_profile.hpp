// The colour profile of a PNG, read and written through libpng.
//
// Read: the iCCP chunk's profile (libpng inflates it, within kMaxProfileBytes); without one, an
// sRGB chunk tags the pixels with lcms2's sRGB profile. gAMA and cHRM alone are ignored: the
// samples are shown as stored, as they are for an untagged file (libpng would otherwise have to
// make up a profile from a gamma that files often state wrongly).
// Written: the bitmap's profile as iCCP.
#pragma once

#include <png.h>

#include "codecs/limits.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

// Before png_read_info: keeps iCCP (and nothing larger than a profile may be) for the reader.
void request_png_profile(png_structp png);

// After png_read_info: the profile of pixels of `model`, or null; an iCCP profile is counted in
// the load's budget, and fails when it is over what is left.
Result<ProfileRef> png_profile(png_structp png, png_infop info, ColorModel model,
                               LoadBudget &budget);

// Before png_write_info: an iCCP chunk for the bitmap's profile, when it has one that describes
// the file's pixels of `written` (grey or RGB).
void write_png_profile(png_structp png, png_infop info, const Bitmap &bitmap, ColorModel written);

}  // namespace imaging::codec
