// GIF through giflib: the first frame on its logical screen, and a count of the frames; and the
// GIF writer, which quantises through libimagequant. See imaging/codecs.hpp for what the pixels
// become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_gif(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

bool encode_gif(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                Error *error);

// giflib's words for an error code; it has none for some codes, then a generic reason.
const char *gif_error_text(int code);

}  // namespace imaging::codec
