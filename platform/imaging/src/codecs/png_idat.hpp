// The image data of a PNG: the rows filtered and deflated into one zlib stream, written as IDAT
// chunks. Large images are cut into blocks of rows that are filtered and compressed each on its
// own thread, every block with the 32 KiB of filtered data before it as its dictionary, and
// the blocks joined into the one stream (one Adler-32, combined from the blocks'), as parallel
// gzip tools do; small images are one block. The filter bytes and the decoded stream are the
// same however the rows are cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "imaging/pixel_memory.hpp"

namespace imaging::codec {

struct PngRows {
  std::int64_t height = 0;
  std::size_t row_bytes = 0;    // bytes of one unfiltered row
  std::size_t pixel_bytes = 1;  // bytes a pixel for the filters, at least 1
  unsigned filters = 0;         // PngFilterBits libpng would try
  // Writes unfiltered row y (row_bytes bytes, samples in PNG's byte order). Called from
  // several threads at once.
  std::function<void(std::int64_t y, std::uint8_t *row)> fill;
};

// Bytes of filtered rows from which an image is cut into blocks, and the size of a block.
constexpr std::size_t kPngParallelBytes = std::size_t(512) << 10;
constexpr std::size_t kPngBlockBytes = std::size_t(256) << 10;

// Appends the IDAT chunks of the rows to out. False when memory ran out (out then holds part
// of the chunks).
bool append_png_idat(const PngRows &rows, EncodedBytes &out);

}  // namespace imaging::codec
