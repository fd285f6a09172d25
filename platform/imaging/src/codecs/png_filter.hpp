// PNG row filters and the per-row choice among them, made as libpng makes it: of the filters
// allowed, the one whose filtered bytes, read as signed, have the least sum of magnitudes (None
// first, then Sub, Up, Average, Paeth; the first of equal sums wins).
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging::codec {

enum PngFilterBits : unsigned {
  kPngFilterNone = 1,
  kPngFilterSub = 2,
  kPngFilterUp = 4,
  kPngFilterAverage = 8,
  kPngFilterPaeth = 16,
  kPngAllFilters = 31,
};

// The filters libpng tries for an image: none below 8 bits; otherwise all but those that need
// a row above (one row) or a pixel to the left (one sample a row).
unsigned png_filters_for(int bits, std::size_t samples_per_row, std::int64_t height);

// Writes row's filter type and filtered bytes into out (1 + row_bytes bytes). `above` is the
// unfiltered row above (zeros for the first row); `bpp` the bytes a pixel (at least 1);
// `scratch` room for 2 × row_bytes bytes.
void filter_png_row(const std::uint8_t *row, const std::uint8_t *above, std::size_t row_bytes,
                    std::size_t bpp, unsigned filters, std::uint8_t *scratch, std::uint8_t *out);

}  // namespace imaging::codec
