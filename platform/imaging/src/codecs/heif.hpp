// HEIF and HEIC through libheif (HEVC by libde265): the primary image, with its rotation and
// mirroring, its ICC profile or nclx colour description, and the resolution of its EXIF block. See
// imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"

struct heif_color_profile_nclx;

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_heif(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

// The EXIF orientation code (1..8) that gives the picture the item's rotation and mirroring
// properties (irot, imir) describe, applied in the order its property list gives them; 1 when
// it has none or the boxes cannot be read.
int heif_item_orientation(const std::uint8_t *bytes, std::size_t size, std::uint32_t item);

// The ICC profile, built with lcms2, of an nclx colour description; null for plain sRGB and
// for descriptions an ICC profile cannot state (PQ, HLG, unknown primaries).
ProfileRef nclx_profile(const heif_color_profile_nclx &nclx);

}  // namespace imaging::codec
