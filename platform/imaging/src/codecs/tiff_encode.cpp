// The TIFF writer: one directory a page, each page in its own layout (1, 8 or 16 bits; grey,
// RGB or CMYK; alpha as an associated or unassociated extra sample), compressed as asked where
// the compression applies to that page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "codecs/jpeg.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"
#include "codecs/tiff.hpp"
#include "codecs/tiff_profile.hpp"
#include "codecs/tiff_stream.hpp"
#include "codecs/tiff_strips.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "TIFF";

// How a page is stored: its own rows, or (1-bit colour or alpha) converted to 8 bits.
struct PageLayout {
  RowLayout rows;
  bool converted = false;
  bool premultiplied = false;
  bool bilevel = false;  // 1-bit grey, written min-is-white with the bits inverted
};

PageLayout layout_for(const Bitmap &b) {
  PageLayout p;
  p.rows = layout_of(b);
  p.premultiplied = b.has_alpha && b.premultiplied;
  if (b.bits_per_sample == 1 && (b.model != ColorModel::Gray || b.has_alpha)) {
    p.rows =
        RowLayout{8, b.model == ColorModel::Gray ? ColorModel::Gray : ColorModel::RGB, b.has_alpha};
    p.converted = true;
    p.premultiplied = false;
  }
  p.bilevel = p.rows.bits == 1;
  return p;
}

// The compression actually used: the one asked for when it applies to the page, else none.
std::uint16_t compression_for(const PageLayout &p, int asked) {
  switch (asked) {
    case kTiffLZW:
      return COMPRESSION_LZW;
    case kTiffPackBits:
      return COMPRESSION_PACKBITS;
    case kTiffCCITT3:
      return p.bilevel ? COMPRESSION_CCITTFAX3 : COMPRESSION_NONE;
    case kTiffCCITT4:
      return p.bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE;
    case kTiffOldJPEG:  // old-style JPEG cannot be written; new-style is what readers expect
    case kTiffJPEG: {
      const bool fits = p.rows.bits == 8 && !p.rows.alpha && p.rows.model != ColorModel::CMYK;
      return fits ? COMPRESSION_JPEG : COMPRESSION_NONE;
    }
    default:
      return COMPRESSION_NONE;
  }
}

std::uint16_t photometric_for(const PageLayout &p, std::uint16_t compression) {
  if (p.bilevel) return PHOTOMETRIC_MINISWHITE;
  switch (p.rows.model) {
    case ColorModel::Gray:
      return PHOTOMETRIC_MINISBLACK;
    case ColorModel::CMYK:
      return PHOTOMETRIC_SEPARATED;
    case ColorModel::RGB:
      break;
  }
  return compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
}

void set_compression(TIFF *tiff, const PageLayout &p, std::uint16_t compression, float quality) {
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_LZW && !p.bilevel) {
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, jpeg_quality(quality));
    if (p.rows.model == ColorModel::RGB) {
      TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);  // libjpeg converts
    }
  }
}

void set_tags(TIFF *tiff, const Bitmap &b, std::int32_t height, const PageLayout &p,
              const EncodeOptions &options, int page, int pages) {
  const std::uint16_t compression = compression_for(p, options.tiff_compression);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(b.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(p.rows.bits));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(p.rows.samples()));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric_for(p, compression));
  if (p.rows.model == ColorModel::CMYK) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
  write_tiff_profile(tiff, b, p.bilevel ? ColorModel::Gray : p.rows.model);
  if (p.rows.alpha) {
    const std::uint16_t kind = p.premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, b.dpi_x > 0 ? b.dpi_x : 72.0);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, b.dpi_y > 0 ? b.dpi_y : 72.0);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (pages > 1) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, std::uint16_t(page), std::uint16_t(pages));
  }
  set_compression(tiff, p, compression, options.quality);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

// Row y of the page as the file stores it.
void page_row(const Bitmap &b, const PageLayout &p, const RowFill *fill, std::int32_t y,
              std::uint8_t *row) {
  const std::size_t n = p.rows.row_bytes(b.width);
  if (fill != nullptr) {
    (*fill)(y, row);
  } else if (p.converted) {
    convert_row(b, y, p.rows, row);
  } else {
    std::copy(b.row(y), b.row(y) + n, row);
  }
  if (p.bilevel) {
    for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(~row[i]);
  }
}

// The codecs whose strips are worth compressing on several threads.
bool compresses_in_parallel(std::uint16_t compression) {
  return compression == COMPRESSION_LZW || compression == COMPRESSION_JPEG ||
         compression == COMPRESSION_PACKBITS;
}

bool write_rows(TIFF *tiff, const Bitmap &b, const PageLayout &p, const RowFill *fill) {
  std::vector<std::uint8_t> row(p.rows.row_bytes(b.width));
  for (std::int32_t y = 0; y < b.height; ++y) {
    page_row(b, p, fill, y, row.data());
    if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0) return false;
  }
  return true;
}

bool write_page(TIFF *tiff, const PageToWrite &page, const EncodeOptions &options, int index,
                int pages) {
  const Bitmap &b = *page.bitmap;
  const PageLayout layout = layout_for(b);
  if (page.fill != nullptr && (layout.converted || layout.bilevel)) return false;
  set_tags(tiff, b, b.height, layout, options, index, pages);
  if (!compresses_in_parallel(compression_for(layout, options.tiff_compression))) {
    return write_rows(tiff, b, layout, page.fill) && TIFFWriteDirectory(tiff) != 0;
  }
  StripRows rows;
  rows.height = b.height;
  TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows.rows_per_strip);
  rows.row_bytes = layout.rows.row_bytes(b.width);
  rows.row = [&](std::int32_t y, std::uint8_t *row) { page_row(b, layout, page.fill, y, row); };
  rows.set_tags = [&](TIFF *scratch, std::int32_t height) {
    set_tags(scratch, b, height, layout, options, index, pages);
  };
  return write_strips(tiff, rows) && TIFFWriteDirectory(tiff) != 0;
}

// Room for the pages uncompressed and their directories (the tags, a strip offset and count
// for as many strips as rows at most, the profile), taken once: the file then never moves
// while it grows (memory that compression leaves unused is never touched).
void reserve_for(const std::vector<PageToWrite> &pages, EncodedBytes &file) {
  std::uint64_t bytes = 0;
  for (const PageToWrite &page : pages) {
    const Bitmap &b = *page.bitmap;
    bytes += std::uint64_t(b.byte_size()) + 4096 + std::uint64_t(b.height) * 16;
    if (b.profile) bytes += b.profile->bytes.size();
  }
  if (bytes > std::uint64_t(SIZE_MAX / 4)) return;
  try {
    file.reserve(std::size_t(bytes));
  } catch (const std::bad_alloc &) {
    // grows as it goes instead
  }
}

}  // namespace

bool encode_tiff_pages(const std::vector<PageToWrite> &pages, const EncodeOptions &options,
                       EncodedBytes &out, Error *error) {
  TiffMemory memory;
  EncodedBytes file;
  reserve_for(pages, file);
  memory.out = &file;
  TiffHandle tiff = open_tiff(memory, "w");
  if (tiff == nullptr) return fail(error, kPrefix, "cannot start the file");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!write_page(tiff.get(), pages[i], options, int(i), int(pages.size())) || memory.failed) {
      return fail(error, kPrefix,
                  memory.first_error.empty() ? "cannot write a page" : memory.first_error);
    }
  }
  tiff.reset();  // closing flushes the last bytes
  if (memory.failed) return fail(error, kPrefix, memory.first_error);
  out = std::move(file);
  return true;
}

}  // namespace imaging::codec
