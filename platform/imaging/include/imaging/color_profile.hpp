// The ICC colour profile an image file carries, kept with the pixels it describes.
//
// A profile is opened and checked by lcms2 once, when it is read: bytes that lcms2 cannot
// open or cannot build a conversion into sRGB from, profiles larger than kMaxProfileBytes, and
// profiles whose colour space does not match the pixels (an RGB profile on grey pixels) give
// no profile, and the pixels count as sRGB, as
// untagged pixels do. Bitmaps share one immutable profile (a decoded page, its scaled decodes
// and the representation made from it); what is drawn from them is sRGB and untagged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/bitmap.hpp"

namespace imaging {

// The largest profile read from a file: profiles of real files are a few KiB (a CMYK press
// profile with its tables a few hundred), so anything larger is taken as hostile.
constexpr std::size_t kMaxProfileBytes = std::size_t(4) << 20;

struct ColorProfile {
  std::vector<std::uint8_t> bytes;     // the profile as the file holds it
  ColorModel space = ColorModel::RGB;  // the colour space of the pixels it describes
  std::string description;             // its description tag, e.g. "Adobe RGB (1998)"; may be empty
};

using ProfileRef = std::shared_ptr<const ColorProfile>;

// The profile of `size` bytes for pixels of `pixels`' colour model, or null (no profile) when
// the bytes are empty, too large, not a profile lcms2 opens and converts from, or of another
// colour space.
ProfileRef profile_from_bytes(const std::uint8_t *bytes, std::size_t size, ColorModel pixels);

// lcms2's own RGB sRGB profile (IEC 61966-2.1), for files that say they are sRGB without
// carrying a profile (PNG's sRGB chunk); null when it cannot be made.
ProfileRef srgb_profile();

// For encoders whose files carry no profile (GIF, BMP): `bitmap` itself when its colours are
// already sRGB (untagged, or tagged sRGB), else a copy drawn into sRGB as 8-bit RGB (RGBA when
// it has alpha), untagged. False when memory for the copy cannot be had.
bool srgb_pixels(const Bitmap &bitmap, Bitmap &out, Error *error = nullptr);

// "RGB", "Gray" or "CMYK": the colour space as `qvx info` and the tests name it.
const char *color_model_name(ColorModel model);

}  // namespace imaging
