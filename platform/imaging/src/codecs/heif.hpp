// HEIF and HEIC through libheif (HEVC by libde265): the primary image, with its rotation and
// mirroring and the resolution of its EXIF block. See imaging/codecs.hpp for what the pixels
// become.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/codecs.hpp"

namespace imaging::codec {

bool decode_heif(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options,
                 Decoded &out, Error *error);

}  // namespace imaging::codec
