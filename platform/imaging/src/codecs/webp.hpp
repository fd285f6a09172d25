// WebP through libwebp: lossy and lossless stills with or without alpha, and the first frame of
// an animation on its canvas, with the EXIF chunk's orientation and scaled decoding. See
// imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_webp(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

}  // namespace imaging::codec
