// One TIFF directory, described and read: the facts the page readers need, the direct reader
// that keeps the stored depth (tiff_direct.cpp), and libtiff's RGBA reader for the layouts the
// direct reader does not take (tiff_rgba.cpp).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>

#include "codecs/limits.hpp"
#include "imaging/bitmap.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

struct TiffPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bits = 1;
  std::uint16_t samples = 1;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t first_extra = EXTRASAMPLE_UNSPECIFIED;  // kind of the first extra sample
  bool tiled = false;
  int colours = 1;  // colour samples the direct reader uses (0: it cannot read this page)
  bool alpha = false;
  ProfileRef cmyk_profile;  // a CMYK page's own profile: its inks become sRGB through it
};

// Reads the current directory's tags. For YCbCr JPEG pages it asks libtiff for RGB.
void describe_tiff_page(TIFF *tiff, TiffPage &page);

// Whether the direct reader gives the page's stored rows as they are: contiguous unsigned grey
// or RGB samples of 8 or 16 bits, alpha the only extra sample.
bool tiff_rows_stored_as_bitmap(const TiffPage &page);

// The current directory's resolution in dots per inch (72 where it gives none).
void read_tiff_resolution(TIFF *tiff, Bitmap &page);

// Reads a page that describe_tiff_page gave colours > 0, keeping 1 and 16-bit depths.
Result<> read_tiff_direct(TIFF *tiff, const TiffPage &page, LoadBudget &budget, Bitmap &out);

// Reads any page libtiff's RGBA interface accepts, as 8-bit RGB or premultiplied RGBA.
Result<> read_tiff_rgba(TIFF *tiff, const TiffPage &page, LoadBudget &budget, Bitmap &out);

}  // namespace imaging::codec
