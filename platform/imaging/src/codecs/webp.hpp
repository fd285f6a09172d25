// WebP through libwebp: lossy and lossless stills with or without alpha, and the first frame of
// an animation on its canvas, with the EXIF chunk's orientation and scaled decoding. See
// imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/codecs.hpp"

namespace imaging::codec {

bool decode_webp(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options,
                 Decoded &out, Error *error);

}  // namespace imaging::codec
