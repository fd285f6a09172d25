// PNG through libpng: every colour type and depth, interlaced or not, read from memory; and
// the PNG writer. See imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/codecs.hpp"

namespace imaging::codec {

bool decode_png(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options,
                Decoded &out, Error *error);

bool encode_png(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                Error *error);

}  // namespace imaging::codec
