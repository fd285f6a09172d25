// PNG through libpng: every colour type and depth, interlaced or not, read from memory; and
// the PNG writer. See imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_png(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

bool encode_png(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                Error *error);

}  // namespace imaging::codec
