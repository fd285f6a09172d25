// Compressed TIFF strips made in parallel. Strips are compressed independently, so the rows of
// a page are cut into groups of whole strips: the first group is written through the page's
// own handle while the others are compressed, each on a pool thread, into a scratch file of
// their own with the same tags, and their strips then copied into the page in order. The file
// is byte for byte the one a single handle writes.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace imaging::codec {

struct StripRows {
  std::int32_t height = 0;
  std::uint32_t rows_per_strip = 1;
  std::size_t row_bytes = 0;
  // Writes row y as the file stores it; called from several threads at once.
  std::function<void(std::int32_t y, std::uint8_t *row)> row;
  // Sets on a scratch handle the page's tags for an image `height` rows high.
  std::function<void(TIFF *scratch, std::int32_t height)> set_tags;
};

// Bytes of rows in a group of strips (at least one strip).
constexpr std::size_t kStripGroupBytes = std::size_t(256) << 10;

// Writes every row of the page into `tiff`, whose tags are set; false when libtiff fails.
bool write_strips(TIFF *tiff, const StripRows &rows);

}  // namespace imaging::codec
