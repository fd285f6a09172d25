// TIFF seeds, written by libtiff: strips and tiles (with partial edge tiles), contiguous and
// planar; every photometric interpretation the decoder reads (min-is-white and min-is-black at
// 1 to 16 bits, RGB, palette, CMYK, YCbCr, CIE Lab, LogL and LogLuv) and one it refuses;
// signed and float samples; associated and unassociated alpha; each compression libtiff has
// (none, CCITT RLE, G3, G4, LZW and Deflate with predictors, PackBits, JPEG, and LZMA, ZSTD and
// WebP where built in); every orientation; several pages; both byte orders and BigTIFF; each
// resolution unit; and a file cut short inside its pixels.
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "seeds.hpp"

namespace seeds {

namespace {

// One directory of a file. The defaults give a 9 x 7 grey page in strips of 3, 3 and 1 rows, and a
// seed states only what it changes.
struct Page {
  std::uint32_t width = 9, height = 7;
  std::uint16_t bits = 8, samples = 1;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  // 0 leaves the tag unset.
  std::uint16_t predictor = 0;
  // The side of a square tile. TIFF wants it to be a multiple of 16, and when it is set
  // rows_per_strip is not used.
  std::uint32_t tile = 0;  // 0: strips
  std::uint32_t rows_per_strip = 3;
  // Negative means no ExtraSamples tag. 0 can't serve for that, as it is the valid kind
  // EXTRASAMPLE_UNSPECIFIED.
  int extra = -1;  // the kind of the last sample, when it is an extra one
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t resolution_unit = RESUNIT_INCH;
  bool ycbcr_subsampled = false;
  bool jpeg_rgb = false;  // YCbCr JPEG written from RGB rows
};

// Fills a strip or tile with a repeatable pattern. The seed is the block's index, so neighbouring
// blocks start with different values.
void fill(Bytes &buffer, const Page &p, std::uint32_t seed) {
  if (p.sample_format == SAMPLEFORMAT_IEEEFP) {
    for (std::size_t i = 0; i + 4 <= buffer.size(); i += 4) {
      // Values step from 0 to 1 in sixteenths and then wrap: with seed 0, float 16 is 1.0 and
      // float 17 is 0 again.
      const float v = float((i / 4 + seed) % 17) / 16.0f;
      std::memcpy(buffer.data() + i, &v, 4);
    }
    return;
  }
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = std::uint8_t(i * 13 + seed * 7);
  // Keeps 8-bit indices within the first 16 palette entries. Other depths need no such step to
  // stay in range, since the map has an entry for every value the bits can hold.
  if (p.photometric == PHOTOMETRIC_PALETTE && p.bits == 8) {
    for (std::uint8_t &b : buffer) b %= 16;
  }
}

// Order matters here. The compression has to be set before the tags its codec adds (predictor,
// JPEG, SGILog and Group 3 options), which libtiff doesn't know until then. Bits and samples come
// before the colour map and extra samples, which are sized or checked against them.
void set_fields(TIFF *t, const Page &p) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, p.sample_format);
  TIFFSetField(t, TIFFTAG_ORIENTATION, p.orientation);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, p.resolution_unit);
  // The two resolutions differ, so a reader that swaps the axes gives a visibly different result.
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 150.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 75.0);
  if (p.predictor != 0) TIFFSetField(t, TIFFTAG_PREDICTOR, p.predictor);
  if (p.extra >= 0) {
    const std::uint16_t kinds[] = {std::uint16_t(p.extra)};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  if (p.photometric == PHOTOMETRIC_PALETTE) {
    // Three planes of 2^bits entries, red, green and blue in turn. At 2 bits that is 12 entries,
    // with planes starting at 0, 4 and 8. The products wrap at 16 bits: entry 16 holds 65584 -
    // 65536 = 48.
    std::vector<std::uint16_t> map(std::size_t(3) << p.bits);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = std::uint16_t(i * 4099);
    const std::size_t n = std::size_t(1) << p.bits;
    TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  if (p.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  // 1 x 1 has to be written out, because the TIFF default for a missing tag is 2 x 2.
  if (p.photometric == PHOTOMETRIC_YCBCR && !p.jpeg_rgb) {
    TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, p.ycbcr_subsampled ? 2 : 1,
                 p.ycbcr_subsampled ? 2 : 1);
  }
  if (p.jpeg_rgb) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, 80);
    // libtiff then takes full RGB rows and converts them to YCbCr itself, so the strip and tile
    // sizes it reports are for three samples a pixel.
    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // Tells the SGILog codec that its input is floats, matching what fill produces for these pages.
  if (p.photometric == PHOTOMETRIC_LOGLUV || p.photometric == PHOTOMETRIC_LOGL)
    TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  if (p.compression == COMPRESSION_CCITTFAX3)
    TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
  // A tile width makes libtiff treat the page as tiled, so only one of the two layouts is
  // described.
  if (p.tile != 0) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, p.tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, p.tile);
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.rows_per_strip);
  }
}

// Writes one page and stops at the first block libtiff refuses. The fields go first because the
// block sizes and counts below are computed from them.
bool write_page(TIFF *t, const Page &p) {
  set_fields(t, p);
  if (p.tile != 0) {
    // Edge tiles are stored at full size too, so one buffer fits every tile and is simply
    // refilled.
    Bytes buffer(std::size_t(TIFFTileSize(t)));
    for (std::uint32_t i = 0; i < TIFFNumberOfTiles(t); ++i) {
      fill(buffer, p, i);
      if (TIFFWriteEncodedTile(t, i, buffer.data(), tmsize_t(buffer.size())) < 0) return false;
    }
  } else {
    for (std::uint32_t i = 0; i < TIFFNumberOfStrips(t); ++i) {
      // The size is always that of a full strip, including the last: 9 x 7 grey at 3 rows a strip
      // passes 27 bytes each time.
      Bytes buffer(std::size_t(TIFFVStripSize(t, p.rows_per_strip)));
      fill(buffer, p, i);
      if (TIFFWriteEncodedStrip(t, i, buffer.data(), tmsize_t(buffer.size())) < 0) return false;
    }
  }
  // Closes this page's directory; fields set on the handle afterwards belong to the next page.
  return TIFFWriteDirectory(t) == 1;
}

// The file libtiff writes for the pages, in mode "w" (little-endian), "wb" (big-endian) or
// "w8" (BigTIFF); empty when libtiff refuses a page.
Bytes tiff(const std::vector<Page> &pages, const char *mode = "w") {
  // mkstemp replaces the X's in place, so this must be a writable array. It also creates the file,
  // which reserves the name until libtiff reopens it by path.
  char path[] = "/tmp/qvx-seed-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  Bytes out;
  bool written = false;
  if (TIFF *t = TIFFOpen(path, mode)) {
    written = true;
    // Once a page fails, the short circuit skips the rest, and the partial file is not read back.
    for (const Page &p : pages) written = written && write_page(t, p);
    // Closing comes before reading, so that everything libtiff still holds is in the file.
    TIFFClose(t);
  }
  if (written) {
    if (FILE *f = std::fopen(path, "rb")) {
      std::uint8_t block[4096];
      for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
        out.insert(out.end(), block, block + n);
      std::fclose(f);
    }
  }
  // Reached on success and failure alike, so no temporary file is left behind.
  std::remove(path);
  return out;
}

void quiet(const char *, const char *, va_list) {}

// A little-endian grey page whose directory comes first and whose one strip the file cuts off
// halfway (libtiff writes directories after the pixels, so it cannot make this one).
Bytes cut_grey_tiff(std::uint32_t width, std::uint32_t height) {
  const std::uint16_t entries = 8;
  // 8 bytes of header, 2 for the entry count, 8 x 12 for the entries and 4 for the next-directory
  // offset put the pixels at 110. The count must match the entry calls below.
  const std::uint32_t data_at = 8 + 2 + entries * 12u + 4;
  Bytes f = {'I', 'I', 42, 0};
  put_le32(f, 8);
  put_le16(f, entries);
  // Appends a 12-byte entry holding a single value. A SHORT sits in the first two bytes of the
  // four-byte value field, so the padding follows it.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    put_le16(f, tag);
    put_le16(f, type);
    put_le32(f, 1);
    if (type == TIFF_SHORT) {
      put_le16(f, value);
      put_le16(f, 0);
    } else {
      put_le32(f, value);
    }
  };
  // TIFF requires entries in ascending tag order, so a new one has to go in its numeric place.
  entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, width);
  entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, height);
  entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8);
  entry(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_NONE);
  entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK);
  entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, data_at);
  entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height);
  entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, width * height);
  // A zero offset ends the chain of directories.
  put_le32(f, 0);
  // For 16 x 16 the directory promises 256 bytes but only 128 follow, so the file ends at byte
  // 238.
  f.resize(data_at + width * height / 2, 0x80);
  return f;
}

}  // namespace

void tiff_seeds(Seeds &out) {
  // The handlers are global to libtiff and stay installed after this function returns.
  TIFFSetWarningHandler(quiet);
  TIFFSetErrorHandler(quiet);
  // Adds a seed unless libtiff could not write it. Such a seed is left out without a message, so
  // the set can vary with how libtiff was built.
  auto add = [&](const std::string &name, const std::vector<Page> &pages, bool decodes = true,
                 const char *mode = "w") {
    Bytes file = tiff(pages, mode);
    if (!file.empty()) out.push_back({name + ".tif", std::move(file), decodes});
  };
  // Applies a change to a default Page and returns the result, so each seed reads as its
  // differences from plain grey.
  auto page = [](auto change) {
    Page p;
    change(p);
    return p;
  };
  const Page grey;
  // Grey at every depth, both ways round.
  for (std::uint16_t bits : {1, 2, 4, 8, 12, 16}) {
    for (std::uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
      // PHOTOMETRIC_MINISWHITE is 0, so a nonzero value means min-is-black.
      add("grey" + std::to_string(bits) + (photometric ? "-minblack" : "-minwhite"),
          {page([&](Page &p) { p.bits = bits, p.photometric = photometric; })});
    }
  }
  add("grey-alpha", {page([](Page &p) { p.samples = 2, p.extra = EXTRASAMPLE_UNASSALPHA; })});
  add("signed8", {page([](Page &p) { p.sample_format = SAMPLEFORMAT_INT; })});
  add("signed16", {page([](Page &p) { p.bits = 16, p.sample_format = SAMPLEFORMAT_INT; })});
  // Well formed, but marked as refused by the decoder, like the other float seed below.
  add("float32", {page([](Page &p) { p.bits = 32, p.sample_format = SAMPLEFORMAT_IEEEFP; })},
      false);
  // Colour.
  auto rgb = [](Page &p) { p.samples = 3, p.photometric = PHOTOMETRIC_RGB; };
  // Later seeds call rgb first and then override, since it would set samples back to 3.
  add("rgb8", {page(rgb)});
  add("rgb16", {page([&](Page &p) { rgb(p), p.bits = 16; })});
  add("rgba-unassociated",
      {page([&](Page &p) { rgb(p), p.samples = 4, p.extra = EXTRASAMPLE_UNASSALPHA; })});
  add("rgba-associated",
      {page([&](Page &p) { rgb(p), p.samples = 4, p.extra = EXTRASAMPLE_ASSOCALPHA; })});
  add("rgb-extra-unspecified",
      {page([&](Page &p) { rgb(p), p.samples = 4, p.extra = EXTRASAMPLE_UNSPECIFIED; })});
  for (std::uint16_t bits : {1, 2, 4, 8, 16}) {  // 16-bit palettes are refused
    add("palette" + std::to_string(bits),
        {page([&](Page &p) { p.bits = bits, p.photometric = PHOTOMETRIC_PALETTE; })}, bits <= 8);
  }
  add("cmyk8", {page([](Page &p) { p.samples = 4, p.photometric = PHOTOMETRIC_SEPARATED; })});
  add("cmyk16",
      {page([](Page &p) { p.samples = 4, p.bits = 16, p.photometric = PHOTOMETRIC_SEPARATED; })});
  add("ycbcr-444", {page([](Page &p) { p.samples = 3, p.photometric = PHOTOMETRIC_YCBCR; })});
  add("ycbcr-420", {page([](Page &p) {
        // Even sides keep the 2 x 2 chroma blocks whole. A strip of 10 x 4 pixels has 5 x 2 blocks
        // of 4 + 1 + 1 samples, so 60 bytes instead of 120.
        p.samples = 3, p.photometric = PHOTOMETRIC_YCBCR, p.ycbcr_subsampled = true;
        p.width = 10, p.height = 8, p.rows_per_strip = 4;
      })});
  add("cielab", {page([](Page &p) { p.samples = 3, p.photometric = PHOTOMETRIC_CIELAB; })});
  add("icclab", {page([](Page &p) { p.samples = 3, p.photometric = PHOTOMETRIC_ICCLAB; })}, false);
  add("logl", {page([](Page &p) {
        p.bits = 32, p.sample_format = SAMPLEFORMAT_IEEEFP, p.photometric = PHOTOMETRIC_LOGL;
        p.compression = COMPRESSION_SGILOG;
      })});
  add("logluv", {page([](Page &p) {
        p.bits = 32, p.samples = 3, p.sample_format = SAMPLEFORMAT_IEEEFP;
        p.photometric = PHOTOMETRIC_LOGLUV, p.compression = COMPRESSION_SGILOG;
      })});
  // Layouts: planar strips and tiles, tiles with partial edges, one strip, a strip a row.
  add("rgb-planar", {page([&](Page &p) { rgb(p), p.planar = PLANARCONFIG_SEPARATE; })});
  add("rgba-planar", {page([&](Page &p) {
        rgb(p), p.samples = 4, p.extra = EXTRASAMPLE_UNASSALPHA, p.planar = PLANARCONFIG_SEPARATE;
      })});
  // 20 x 18 needs 2 x 2 tiles of 16; the right column has 4 columns of picture and the bottom row
  // 2 lines.
  add("grey-tiles", {page([](Page &p) { p.width = 20, p.height = 18, p.tile = 16; })});
  add("rgb-tiles", {page([&](Page &p) { rgb(p), p.width = 20, p.height = 18, p.tile = 16; })});
  add("rgb-planar-tiles", {page([&](Page &p) {
        // Each plane has its own four tiles, so write_page's single index runs over 12.
        rgb(p), p.planar = PLANARCONFIG_SEPARATE, p.width = 20, p.height = 18, p.tile = 16;
      })});
  add("grey16-tiles",
      {page([](Page &p) { p.bits = 16, p.width = 20, p.height = 18, p.tile = 16; })});
  add("one-strip", {page([](Page &p) { p.rows_per_strip = p.height; })});
  add("strip-a-row", {page([](Page &p) { p.rows_per_strip = 1; })});
  // Compressions.
  struct Compression {
    const char *name;
    std::uint16_t code;
  };
  const Compression compressions[] = {
      {"lzw", COMPRESSION_LZW},           {"deflate", COMPRESSION_ADOBE_DEFLATE},
      {"packbits", COMPRESSION_PACKBITS}, {"lzma", COMPRESSION_LZMA},
      {"zstd", COMPRESSION_ZSTD},         {"webp", COMPRESSION_WEBP},
  };
  for (const Compression &c : compressions) {
    // Some of these codecs are optional in libtiff, and those not built in are skipped.
    if (!TIFFIsCODECConfigured(c.code)) continue;
    add(std::string("rgb-") + c.name, {page([&](Page &p) { rgb(p), p.compression = c.code; })});
  }
  // Predictor 2 stores differences between neighbouring pixels; predictor 3, used below, is the
  // floating-point form and needs float samples.
  add("lzw-predictor",
      {page([&](Page &p) { rgb(p), p.compression = COMPRESSION_LZW, p.predictor = 2; })});
  add("deflate-predictor16", {page([](Page &p) {
        p.bits = 16, p.compression = COMPRESSION_ADOBE_DEFLATE, p.predictor = 2;
      })});
  add("deflate-float-predictor", {page([](Page &p) {
        p.bits = 32, p.sample_format = SAMPLEFORMAT_IEEEFP,
        p.compression = COMPRESSION_ADOBE_DEFLATE;
        p.predictor = 3;
      })},
      false);
  add("lzw-tiles", {page([](Page &p) {
        p.width = 20, p.height = 18, p.tile = 16, p.compression = COMPRESSION_LZW;
      })});
  for (const Compression &c :
       {Compression{"ccitt-rle", COMPRESSION_CCITTRLE}, Compression{"g3", COMPRESSION_CCITTFAX3},
        Compression{"g4", COMPRESSION_CCITTFAX4}}) {
    add(c.name, {page([&](Page &p) {
          // The CCITT codecs take only 1-bit samples. A row of 40 pixels is 5 bytes, and all 12
          // rows share one strip.
          p.bits = 1, p.photometric = PHOTOMETRIC_MINISWHITE, p.compression = c.code;
          p.width = 40, p.height = 12, p.rows_per_strip = 12;
        })});
  }
  auto jpeg = [](Page &p) {
    p.samples = 3, p.photometric = PHOTOMETRIC_YCBCR, p.compression = COMPRESSION_JPEG;
    // JPEG strips must hold whole blocks: with 2 x 2 subsampling that is a multiple of 16 rows. A
    // height of 20 leaves a short last strip of 4.
    p.jpeg_rgb = true, p.width = 24, p.height = 20, p.rows_per_strip = 16;
  };
  add("jpeg-ycbcr", {page(jpeg)});
  // jpeg_rgb stays off here: the photometric is RGB itself, so the samples are compressed without
  // conversion to YCbCr.
  add("jpeg-rgb", {page([](Page &p) {
        p.samples = 3, p.photometric = PHOTOMETRIC_RGB, p.compression = COMPRESSION_JPEG;
        p.width = 24, p.height = 20, p.rows_per_strip = 16;
      })});
  add("jpeg-grey", {page([](Page &p) {
        p.compression = COMPRESSION_JPEG, p.width = 24, p.height = 20, p.rows_per_strip = 16;
      })});
  add("jpeg-tiles", {page([&](Page &p) { jpeg(p), p.tile = 16; })});
  // Orientations, resolution units, several pages, byte orders.
  for (std::uint16_t o = 1; o <= 8; ++o)
    add("orientation-" + std::to_string(o),
        {page([&](Page &p) { p.orientation = o, p.width = 6, p.height = 3; })});
  for (std::uint16_t unit : {RESUNIT_NONE, RESUNIT_INCH, RESUNIT_CENTIMETER})
    add("resolution-unit-" + std::to_string(unit),
        {page([&](Page &p) { p.resolution_unit = unit; })});
  // The pages differ in samples, depth and compression, so nothing read from one directory holds
  // for the next.
  add("pages",
      {grey, page(rgb), page([](Page &p) { p.bits = 1, p.compression = COMPRESSION_CCITTFAX4; })});
  // 16-bit samples make the byte order affect the pixels as well as the directory.
  add("big-endian", {page([&](Page &p) { rgb(p), p.bits = 16; })}, true, "wb");
  add("bigtiff", {page(rgb), grey}, true, "w8");
  // Built by hand, so it bypasses add and carries its own extension.
  out.push_back({"cut.tif", cut_grey_tiff(16, 16), false});
}

}  // namespace seeds
