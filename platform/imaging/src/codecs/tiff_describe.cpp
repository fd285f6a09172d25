// Which TIFF pages the direct reader takes: unsigned (or 8 and 16-bit signed) integer samples
// of up to 16 bits, in grey, palette, RGB, CMYK or JPEG-compressed YCbCr; anything else goes to
// libtiff's RGBA reader.
#include "codecs/tiff_page.hpp"

namespace imaging::codec {

namespace {

std::uint16_t tag16(TIFF *tiff, ttag_t tag, std::uint16_t fallback) {
  std::uint16_t value = fallback;
  if (TIFFGetFieldDefaulted(tiff, tag, &value) != 1) return fallback;
  return value;
}

// A missing Photometric tag: the likeliest reading of the sample count.
std::uint16_t photometric_of(TIFF *tiff, std::uint16_t samples) {
  std::uint16_t value = 0;
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &value) == 1) return value;
  return samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
}

int direct_colours(TIFF *tiff, const TiffPage &p) {
  if (p.compression == COMPRESSION_OJPEG) return 0;
  if (p.sample_format != SAMPLEFORMAT_UINT && p.sample_format != SAMPLEFORMAT_INT &&
      p.sample_format != SAMPLEFORMAT_VOID) {
    return 0;
  }
  if (p.bits < 1 || p.bits > 16) return 0;
  if (p.sample_format == SAMPLEFORMAT_INT && p.bits != 8 && p.bits != 16) return 0;
  switch (p.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return 1;
    case PHOTOMETRIC_PALETTE:
      return p.bits <= 8 ? 1 : 0;
    case PHOTOMETRIC_RGB:
      return 3;
    case PHOTOMETRIC_SEPARATED:
      return tag16(tiff, TIFFTAG_INKSET, INKSET_CMYK) == INKSET_CMYK ? 4 : 0;
    default:
      return 0;
  }
}

}  // namespace

void describe_tiff_page(TIFF *tiff, TiffPage &p) {
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &p.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &p.height);
  p.bits = tag16(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  p.samples = tag16(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  p.planar = tag16(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  p.sample_format = tag16(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  p.compression = tag16(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  p.orientation = tag16(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  p.photometric = photometric_of(tiff, p.samples);
  p.tiled = TIFFIsTiled(tiff) != 0;
  std::uint16_t extra_count = 0;
  std::uint16_t *extra = nullptr;
  if (TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) == 1 &&
      extra_count > 0 && extra != nullptr) {
    p.first_extra = extra[0];
  }
  if (p.photometric == PHOTOMETRIC_YCBCR && p.compression == COMPRESSION_JPEG &&
      p.planar == PLANARCONFIG_CONTIG &&
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) == 1) {
    p.photometric = PHOTOMETRIC_RGB;  // libjpeg turns YCbCr into RGB as it decodes
  }
  p.colours = direct_colours(tiff, p);
  if (p.colours > p.samples) p.colours = 0;
  p.alpha = p.colours > 0 && p.samples > p.colours;
}

}  // namespace imaging::codec
