// JPEG through libjpeg-turbo: baseline, progressive, arithmetic, grey, RGB, CMYK and YCCK, with
// EXIF orientation and DCT-scaled decoding; and the JPEG writer. See imaging/codecs.hpp for what
// the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_jpeg(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

bool encode_jpeg(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                 Error *error);

// libjpeg's quality 1..100 for a compression factor 0..1 (clamped; NaN counts as 0).
int jpeg_quality(float factor);

}  // namespace imaging::codec
