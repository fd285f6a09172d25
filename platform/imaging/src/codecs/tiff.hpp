// TIFF through libtiff over memory: every page of the directory chain, strips or tiles,
// contiguous or planar, any compression libtiff decodes; and the multi-page TIFF writer. See
// imaging/codecs.hpp for what the pixels become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/limits.hpp"
#include "imaging/codecs.hpp"

namespace imaging::codec {

// Decodes into `out`; a failure's reason does not name the format (the caller adds it).
Result<> decode_tiff(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out);

// One page to write: a bitmap's own rows, or rows made by `fill` in the bitmap's layout.
struct PageToWrite {
  const Bitmap *bitmap;
  const RowFill *fill;  // nil: the bitmap's pixels
};

bool encode_tiff_pages(const std::vector<PageToWrite> &pages, const EncodeOptions &options,
                       EncodedBytes &out, Error *error);

}  // namespace imaging::codec
