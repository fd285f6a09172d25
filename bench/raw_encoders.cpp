/*
 * Encodes 8-bit RGB pixels as PNG, JPEG, GIF, TIFF or BMP, each in one call that returns the
 * file's bytes. For PNG, JPEG and GIF the library gets a callback that appends to a local vector;
 * TIFF, which needs to seek, gets a growable file in memory, and BMP is laid out by hand. The
 * callbacks reach this local storage through a pointer, so a library handle has to be finished and
 * closed before its function returns.
 */
#include "raw_encoders.hpp"

#include <cstdio>  // before jpeglib.h, which uses FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace bench {

namespace {

void Append(Bytes &out, const void *data, std::size_t n) {
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  out.insert(out.end(), bytes, bytes + n);
}

// --- PNG

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  Append(*static_cast<Bytes *>(png_get_io_ptr(png)), data, length);
}
// PngWrite keeps nothing back, so there is nothing to flush. Given null instead, libpng would
// install its own flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// --- JPEG: a destination that appends to the vector in 16 KiB blocks.

struct JpegDestination {
  // Must stay the first member: libjpeg knows only the manager's address, and DestinationOf casts
  // it back to the whole struct.
  jpeg_destination_mgr manager;
  Bytes *out;
  JOCTET buffer[16384];
};

JpegDestination *DestinationOf(j_compress_ptr c) {
  return reinterpret_cast<JpegDestination *>(c->dest);
}
void JpegStart(j_compress_ptr c) {
  JpegDestination *d = DestinationOf(c);
  d->manager.next_output_byte = d->buffer;
  d->manager.free_in_buffer = sizeof d->buffer;
}
// Called when the buffer is full, so the whole block goes out whatever free_in_buffer says, and
// JpegStart rewinds it. TRUE lets libjpeg go on; FALSE would suspend the compression.
boolean JpegEmpty(j_compress_ptr c) {
  Append(*DestinationOf(c)->out, DestinationOf(c)->buffer, sizeof DestinationOf(c)->buffer);
  JpegStart(c);
  return TRUE;
}
void JpegTerm(j_compress_ptr c) {
  JpegDestination *d = DestinationOf(c);
  // Only the used part of the last block: a file of 40000 bytes takes two full blocks (32768) and
  // here 16384 - 9152 = 7232 more.
  Append(*d->out, d->buffer, sizeof d->buffer - d->manager.free_in_buffer);
}

// --- GIF

int GifWrite(GifFileType *gif, const GifByteType *data, int length) {
  Append(*static_cast<Bytes *>(gif->UserData), data, std::size_t(length));
  return length;
}

// --- TIFF: a seekable file in memory.

struct TiffFile {
  Bytes out;
  std::uint64_t position = 0;
};

TiffFile &FileOf(thandle_t h) { return *static_cast<TiffFile *>(h); }
tmsize_t TiffRead(thandle_t h, void *into, tmsize_t n) {
  TiffFile &f = FileOf(h);
  // A seek may leave the position past the end; this test also keeps the unsigned subtraction
  // below from wrapping.
  if (f.position >= f.out.size()) return 0;
  std::size_t got = std::min<std::size_t>(std::size_t(n), f.out.size() - f.position);
  std::memcpy(into, f.out.data() + f.position, got);
  f.position += got;
  return tmsize_t(got);
}
tmsize_t TiffWrite(thandle_t h, void *from, tmsize_t n) {
  TiffFile &f = FileOf(h);
  // Grows the file only when the write passes its end: 100 bytes, position 96 and 8 new bytes give
  // 104. A gap left by a seek is filled with zeros.
  if (f.position + std::uint64_t(n) > f.out.size()) f.out.resize(f.position + std::size_t(n));
  std::memcpy(f.out.data() + f.position, from, std::size_t(n));
  f.position += std::uint64_t(n);
  return n;
}
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  TiffFile &f = FileOf(h);
  std::uint64_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.out.size() : 0;
  f.position = base + offset;
  return f.position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return FileOf(h).out.size(); }

void TiffTags(TIFF *tiff, const RgbPixels &p, std::uint16_t compression, int quality) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(p.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(p.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // The codec has to be chosen before the predictor and JPEG quality tags, which libtiff knows
  // only once that codec is set up.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_LZW) TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, quality);
    TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // Comes last because libtiff derives the strip height from the row size and, for JPEG, from the
  // subsampling set above.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

}  // namespace

Bytes RawPng(const RgbPixels &p) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A null png leaves info null, so png_jmpbuf is not reached then. A later libpng error jumps
  // back here with a nonzero value, and the partly written bytes are dropped.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < p.height; ++y) png_write_row(png, p.row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes RawJpeg(const RgbPixels &p, int quality) {
  Bytes out;
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  JpegDestination destination{{}, &out, {}};
  destination.manager.init_destination = JpegStart;
  destination.manager.empty_output_buffer = JpegEmpty;
  destination.manager.term_destination = JpegTerm;
  c.dest = &destination.manager;
  c.image_width = JDIMENSION(p.width);
  c.image_height = JDIMENSION(p.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs in_color_space and resets the other parameters, so the quality, Huffman and density
  // settings must follow it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Needs the statistics of the whole picture, so the coded data is written only in
  // jpeg_finish_compress, where the destination must still be in place.
  c.optimize_coding = TRUE;
  c.write_JFIF_header = TRUE;
  c.density_unit = 1;
  c.X_density = 72;
  c.Y_density = 72;
  jpeg_start_compress(&c, TRUE);
  for (std::int32_t y = 0; y < p.height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(p.row(y));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return out;
}

Bytes RawGif(const RgbPixels &p) {
  std::vector<std::uint8_t> rgba(std::size_t(p.width) * std::size_t(p.height) * 4);
  for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
    std::memcpy(&rgba[i * 4], &p.samples[i * 3], 3);
    rgba[i * 4 + 3] = 255;
  }
  liq_attr *attr = liq_attr_create();
  liq_set_max_colors(attr, 256);
  // The image refers to rgba without copying it, so the vector must live until liq_image_destroy.
  liq_image *image = liq_image_create_rgba(attr, rgba.data(), p.width, p.height, 0);
  liq_result *result = nullptr;
  Bytes out;
  if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> indices(rgba.size() / 4);
    liq_write_remapped_image(result, image, indices.data(), indices.size());
    const liq_palette *palette = liq_get_palette(result);
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    // giflib accepts only powers of two as the map size: 200 palette entries give 256, a single
    // one gives 2. Unused places stay black.
    int size = 2;
    while (size < int(palette->count)) size *= 2;
    for (unsigned i = 0; i < palette->count; ++i) {
      colours[i] =
          GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    }
    ColorMapObject *map = GifMakeMapObject(size, colours.data());
    int code = 0;
    GifFileType *gif = EGifOpen(&out, GifWrite, &code);
    // Must precede EGifPutScreenDesc, which writes the version into the header.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, p.width, p.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr);
    for (std::int32_t y = 0; y < p.height; ++y) {
      EGifPutLine(gif, indices.data() + std::size_t(y) * std::size_t(p.width), p.width);
    }
    // Writes the trailer and frees gif; EGifPutScreenDesc copied the map, so that is freed on its
    // own.
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    liq_result_destroy(result);
  }
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return out;
}

Bytes RawTiff(const RgbPixels &p, std::uint16_t compression, int jpeg_quality) {
  TiffFile file;
  TIFF *tiff = TIFFClientOpen("memory", "wm", &file, TiffRead, TiffWrite, TiffSeek, TiffClose,
                              TiffSize, nullptr, nullptr);
  if (tiff == nullptr) return {};
  TiffTags(tiff, p, compression, jpeg_quality);
  std::vector<std::uint8_t> row(std::size_t(p.width) * 3);  // libtiff may change what it is given
  for (std::int32_t y = 0; y < p.height; ++y) {
    std::memcpy(row.data(), p.row(y), row.size());
    TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
  }
  TIFFWriteDirectory(tiff);
  TIFFClose(tiff);
  return std::move(file.out);
}

Bytes RawBmp(const RgbPixels &p) {
  // Rounds up to a multiple of 4: a width of 5 gives 15 + 3 = 18, masked to 16.
  const std::uint32_t stride = (std::uint32_t(p.width) * 3 + 3) & ~3u;
  const std::uint32_t data = stride * std::uint32_t(p.height);
  // Six 32-bit words for offsets 2 to 25: file size, reserved, start of the pixels (54), header
  // size, width and height. The 16-bit pair follows at 26, and the last six words run from 30 to
  // 53.
  const std::uint32_t header[] = {14 + 40 + data,         0, 14 + 40, 40, std::uint32_t(p.width),
                                  std::uint32_t(p.height)};
  Bytes out(14 + 40 + data, 0);
  out[0] = 'B', out[1] = 'M';
  std::memcpy(&out[2], header, sizeof header);
  const std::uint16_t planes_bits[] = {1, 24};
  std::memcpy(&out[26], planes_bits, sizeof planes_bits);
  const std::uint32_t rest[] = {0, data, 2835, 2835, 0, 0};  // BI_RGB, 72 dpi, no palette
  std::memcpy(&out[30], rest, sizeof rest);
  for (std::int32_t y = 0; y < p.height; ++y) {
    const std::uint8_t *rgb = p.row(y);
    // Row 0 lands last: with three rows, y = 0 goes to slot 2. The padding bytes keep the zeros
    // that out was made with.
    std::uint8_t *at = out.data() + 54 + std::size_t(p.height - 1 - y) * stride;
    for (std::int32_t x = 0; x < p.width; ++x, rgb += 3, at += 3) {
      at[0] = rgb[2];
      at[1] = rgb[1];
      at[2] = rgb[0];
    }
  }
  return out;
}

}  // namespace bench
