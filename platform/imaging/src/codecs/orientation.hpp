// Turning and flipping decoded pixels into the upright image that EXIF and TIFF orientation
// codes describe (1 = as stored ... 8 = stored turned 90 degrees clockwise).
#pragma once

#include "codecs/limits.hpp"
#include "imaging/bitmap.hpp"

namespace imaging::codec {

// True for the codes 5..8, whose upright image swaps width and height.
bool orientation_swaps_axes(int orientation);

// The code whose turning undoes `orientation`'s: 6 and 8 undo each other, every other code
// undoes itself.
int inverse_orientation(int orientation);

// Replaces `bitmap` (taken from `budget`) with its upright form, whose memory the budget gives
// in place of the stored form's. Codes outside 2..8 leave it as it is. Fails only when the new
// pixels cannot be had (then `bitmap` is unchanged).
Result<> apply_orientation(Bitmap &bitmap, int orientation, LoadBudget &budget);

}  // namespace imaging::codec
