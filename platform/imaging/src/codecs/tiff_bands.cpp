/*
 * Checks a page's strip or tile geometry once, then decodes one band at a time into per-plane
 * buffers that later bands overwrite. A strip is read straight into its plane's buffer; a tile
 * goes through tile_ and is copied row by row to its column. start must succeed before load, and
 * load(y) before row(plane, y), which counts from the first_ that load sets.
 */
#include "codecs/tiff_bands.hpp"

#include <algorithm>
#include <cstring>

#include "codecs/limits.hpp"

namespace imaging::codec {

namespace {

// Band buffers beyond this are refused rather than allocated.
constexpr std::uint64_t kMaxBandBytes = std::uint64_t(256) << 20;
// Slack after each row, so that unpacking odd depths may read a little past the last sample.
constexpr std::size_t kRowSlack = 4;

std::uint64_t packed_bytes(std::uint64_t pixels, int bits, int samples) {
  // Rounds up to whole bytes: 10 pixels of three 1-bit samples are 30 bits, so 4 bytes.
  return (pixels * std::uint64_t(bits) * std::uint64_t(samples) + 7) / 8;
}

}  // namespace

// Keeps pointers to both tiff and page, so they must outlive the loads.
Result<> TiffBands::start(TIFF *tiff, const TiffPage &page, int planes) {
  tiff_ = tiff;
  page_ = &page;
  row_bytes_ = std::size_t(packed_bytes(page.width, page.bits, samples_per_plane()));
  if (std::uint64_t(TIFFScanlineSize64(tiff)) != row_bytes_) {
    return damaged("unexpected row size");
  }
  if (Result<> r = page.tiled ? start_tiles() : start_strips(planes); !r) return r;
  // A band taller than the page needs only the page's rows. The slack follows the last row alone;
  // a read past an earlier row lands in the next one.
  const std::uint64_t band_bytes =
      std::uint64_t(std::min(band_rows_, page.height)) * row_bytes_ + kRowSlack;
  if (band_bytes * std::uint64_t(planes) > kMaxBandBytes) {
    return failure(Failure::TooLarge,
                   "strips too large (over " + std::to_string(kMaxBandBytes >> 20) + " MB)");
  }
  planes_.assign(std::size_t(planes), std::vector<std::uint8_t>(std::size_t(band_bytes)));
  return {};
}

int TiffBands::samples_per_plane() const {
  return page_->planar == PLANARCONFIG_SEPARATE ? 1 : page_->samples;
}

Result<> TiffBands::start_tiles() {
  std::uint32_t tile_height = 0;
  TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tile_width_);
  TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tile_height);
  if (tile_width_ == 0 || tile_height == 0) return damaged("bad tile size");
  // Tiles are copied into the band at whole bytes.
  if (std::uint64_t(tile_width_) * page_->bits * samples_per_plane() % 8 != 0) {
    return unsupported("unsupported tile width");
  }
  tile_row_bytes_ = std::size_t(packed_bytes(tile_width_, page_->bits, samples_per_plane()));
  const std::uint64_t tile_bytes = std::uint64_t(tile_row_bytes_) * tile_height;
  if (tile_bytes > kMaxBandBytes || std::uint64_t(TIFFTileSize64(tiff_)) != tile_bytes) {
    return damaged("bad tile size");
  }
  tile_.resize(std::size_t(tile_bytes));
  band_rows_ = tile_height;
  return {};
}

Result<> TiffBands::start_strips(int planes) {
  std::uint32_t rows = page_->height;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rows);
  // At least 1, because load divides by it; a strip height above the page's means a single strip.
  band_rows_ = std::max<std::uint32_t>(1, std::min(rows, page_->height));
  // Rounds up for a short last strip: 100 rows in strips of 16 make 7, the last of 4 rows.
  bands_per_plane_ = (page_->height + band_rows_ - 1) / band_rows_;
  if (TIFFNumberOfStrips(tiff_) < std::uint64_t(bands_per_plane_) * std::uint64_t(planes)) {
    return damaged("missing strips");
  }
  return {};
}

// y must be below the page height. With 16-row bands, row 37 is in band 2, which starts at row 32.
Result<> TiffBands::load(std::uint32_t y) {
  const std::uint32_t band = y / band_rows_;
  if (loaded_ && band * band_rows_ == first_) return {};
  // Cleared first, since a failed read may leave the buffers half overwritten, no longer the band
  // first_ names.
  loaded_ = false;
  if (Result<> r = page_->tiled ? load_tiles(band) : load_strip(band); !r) return r;
  first_ = band * band_rows_;
  loaded_ = true;
  return {};
}

Result<> TiffBands::load_strip(std::uint32_t band) {
  const std::uint32_t rows = std::min(band_rows_, page_->height - band * band_rows_);
  const tmsize_t expected = tmsize_t(std::uint64_t(rows) * row_bytes_);
  for (std::size_t plane = 0; plane < planes_.size(); ++plane) {
    // Planar strips are numbered plane after plane: with 7 bands a plane, band 3 of plane 2 is
    // strip 17.
    const std::uint32_t strip = std::uint32_t(plane) * bands_per_plane_ + band;
    if (TIFFReadEncodedStrip(tiff_, strip, planes_[plane].data(), expected) != expected) {
      return damaged("cannot read strip " + std::to_string(strip));
    }
  }
  return {};
}

Result<> TiffBands::load_tiles(std::uint32_t band) {
  const std::uint32_t y0 = band * band_rows_;
  const std::uint32_t rows = std::min(band_rows_, page_->height - y0);
  const int per_plane = samples_per_plane();
  for (std::size_t plane = 0; plane < planes_.size(); ++plane) {
    for (std::uint32_t x = 0; x < page_->width; x += tile_width_) {
      if (TIFFReadTile(tiff_, tile_.data(), x, y0, 0, std::uint16_t(plane)) < 0) {
        return damaged("cannot read tile at " + std::to_string(x) + "," + std::to_string(y0));
      }
      const std::size_t at = std::size_t(packed_bytes(x, page_->bits, per_plane));
      // The last tile may overhang the page: with 100-byte rows and 64-byte tile rows, the second
      // gives 36 bytes.
      const std::size_t n = std::min(tile_row_bytes_, row_bytes_ - at);
      for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(planes_[plane].data() + r * row_bytes_ + at, tile_.data() + r * tile_row_bytes_,
                    n);
      }
    }
  }
  return {};
}

}  // namespace imaging::codec
