// The stored rows of a TIFF page, a band at a time: a strip, or a row of tiles put side by
// side, with one buffer per plane for planar pages. Rows come out as libtiff decodes them
// (16-bit samples in the machine's order; other depths packed most significant bit first).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/tiff_page.hpp"
#include "imaging/result.hpp"

namespace imaging::codec {

class TiffBands {
 public:
  // Checks the page's strip or tile layout against the sizes it implies.
  Result<> start(TIFF *tiff, const TiffPage &page, int planes);

  // Decodes the band that holds row y (unless it is the current one).
  Result<> load(std::uint32_t y);

  const std::uint8_t *row(int plane, std::uint32_t y) const {
    return planes_[std::size_t(plane)].data() + std::size_t(y - first_) * row_bytes_;
  }

 private:
  int samples_per_plane() const;
  Result<> start_tiles();
  Result<> start_strips(int planes);
  Result<> load_strip(std::uint32_t band);
  Result<> load_tiles(std::uint32_t band);

  TIFF *tiff_ = nullptr;
  const TiffPage *page_ = nullptr;
  std::uint32_t band_rows_ = 0;
  std::uint32_t first_ = 0;  // first row of the loaded band
  bool loaded_ = false;
  std::size_t row_bytes_ = 0;
  std::uint32_t tile_width_ = 0;
  std::size_t tile_row_bytes_ = 0;
  std::uint32_t bands_per_plane_ = 0;
  std::vector<std::vector<std::uint8_t>> planes_;
  std::vector<std::uint8_t> tile_;
};

}  // namespace imaging::codec
