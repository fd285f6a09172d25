// BMP, our own codec: OS/2 v1 and v2 and Windows headers up to V5, 1 to 32 bits, RLE4 and
// RLE8, bit fields, every offset checked against the file; and the BMP writer. See
// imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_bmp(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

bool encode_bmp(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                Error *error);

}  // namespace imaging::codec
