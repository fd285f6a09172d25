// The image file codecs behind AppKit's bitmap representations: PNG, JPEG, GIF, TIFF and BMP,
// decoded from memory into Bitmaps.
//
// Decoding gives every page of a file (one per TIFF directory; the first frame of a GIF; the
// default image of a PNG or APNG) as straight-alpha Bitmaps, with the file's resolution and
// orientation. Each codec checks the image size against the pixel limit before it takes any
// pixel memory, and a file that fails to decode leaves nothing allocated behind.
//
// What the decoders give, per format:
//  - PNG: samples as stored, no gamma applied (the samples are shown as the file holds them);
//    16-bit samples stay 16 bits (machine byte order); 1, 2 and 4-bit grey widened to 8 bits;
//    palettes expanded to RGB; tRNS becomes an alpha channel.
//  - JPEG: RGB or grey, 8 bits. CMYK and YCCK files are converted to RGB (Adobe's inverted
//    CMYK recognised by its APP14 marker). EXIF orientation is read and, when asked, applied.
//    A scaled decode (1/2, 1/4, 1/8) reads every coefficient too, so it is as strict a check.
//  - GIF: the first frame drawn onto the logical screen as 8-bit RGBA; screen pixels the frame
//    does not cover and its transparent index have alpha 0; parts of a frame outside the screen
//    are clipped; frame_count counts every frame.
//  - TIFF: one Bitmap a page. 1-bit grey stays 1 bit with 0 = black (min-is-white files are
//    inverted); other grey and RGB depths up to 8 bits become 8, 9 to 16 bits become 16;
//    signed samples are offset to unsigned (order kept); palettes expand to RGB; CMYK becomes
//    RGB; associated alpha stays premultiplied. Layouts this cannot take directly (YCbCr
//    without JPEG, old-style JPEG, CIE Lab, LogLuv...) go through libtiff's RGBA reader (8-bit
//    RGB or premultiplied RGBA). The Orientation tag is honoured like EXIF orientation.
//  - BMP: 8-bit RGB, or RGBA when bit fields give an alpha mask; palette indices beyond the
//    palette are black; RLE pixels that the stream skips take palette entry 0; BI_JPEG and
//    BI_PNG bitmaps decode their embedded stream.
// Resolution is 72 dpi when the file states none.
//
// Fault sites: "imaging.alloc" (bitmap memory, see bitmap.hpp); "imaging.decode.png",
// "imaging.decode.jpeg", "imaging.decode.gif", "imaging.decode.tiff", "imaging.decode.bmp"
// (the decoder fails as on bad data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/bitmap.hpp"

namespace imaging {

enum class Format { None, PNG, JPEG, GIF, TIFF, BMP };

// "PNG", "JPEG", "GIF", "TIFF", "BMP", or "none".
const char *format_name(Format format);

// The format whose signature the bytes begin with, or Format::None.
Format sniff(const std::uint8_t *bytes, std::size_t size);

struct DecodeOptions {
  // Turn and flip the pixels as the file's orientation (JPEG EXIF, TIFF tag) says.
  bool apply_orientation = true;
  // JPEG only: decode at 1/1, 1/2, 1/4 or 1/8 of the size (DCT scaling); the resolution is
  // divided alike, so the image keeps its size in points.
  int jpeg_scale_denom = 1;
};

struct Decoded {
  Format format = Format::None;
  std::vector<Bitmap> pages;  // at least one after a successful decode
  int frame_count = 1;        // GIF frames in the file; 1 for the other formats
  std::int32_t width = 0;     // first page's pixel size, after orientation and scaling
  std::int32_t height = 0;
  std::int32_t source_width = 0;  // the same before JPEG scaling
  std::int32_t source_height = 0;
  double dpi_x = 72.0;  // first page's resolution (divided by the JPEG scale)
  double dpi_y = 72.0;
  int orientation = 1;  // 1..8 as the file states it, whether applied or not
};

// Decodes the whole file. On failure `out` is left empty and `error` (when given) holds one
// line such as "PNG: IHDR: CRC error".
bool decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options, Decoded &out,
            Error *error = nullptr);

// True exactly when decode() with default options would succeed (it decodes, at the smallest
// JPEG scale, and throws the pixels away).
bool can_decode(const std::uint8_t *bytes, std::size_t size);

}  // namespace imaging
