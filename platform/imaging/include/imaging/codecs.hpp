// The image file codecs behind AppKit's bitmap representations: PNG, JPEG, GIF, TIFF and BMP,
// decoded from memory into Bitmaps and encoded from Bitmaps into memory; HEIF/HEIC and WebP,
// decoded only. Formats are told apart by content (sniff), never by a name.
//
// Decoding gives every page of a file (one per TIFF directory; the first frame of a GIF; the
// default image of a PNG or APNG) as straight-alpha Bitmaps, with the file's resolution and
// orientation. Each codec checks the image size against the pixel limit, and the whole load
// against its memory budget, before it takes any pixel memory; a file that fails to decode
// leaves nothing allocated behind.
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
//  - HEIF/HEIC (libheif, HEVC by libde265): the primary image only, whatever other top-level
//    images the file holds; 8-bit RGB, RGBA when it has an alpha plane, 10 and 12-bit images at
//    16 bits widened to the full range; cropping (clap) always applied, rotation and mirroring
//    (irot/imir) when orientation is asked for; orientation is the EXIF code of the rotation
//    and mirroring. Resolution from the Exif item's X/YResolution.
//  - WebP (libwebp): lossy and lossless, 8-bit RGB or RGBA with alpha; an animation gives its
//    first frame on the canvas as RGBA (the rest of the canvas transparent) and frame_count its
//    frames. The EXIF chunk's orientation is read and, when asked, applied; its resolution is
//    honoured. Stills decode scaled like JPEG (jpeg_scale_denom; sides rounded up).
// Resolution is 72 dpi when the file states none. Each page carries the ICC profile its file
// gives (imaging/color_profile.hpp): PNG's iCCP, or lcms2's sRGB for an sRGB chunk (gAMA and
// cHRM alone are ignored); JPEG's APP2 chunks; TIFF's profile tag, page by page; HEIF's ICC
// profile, or one built with lcms2 from its nclx colour box (plain sRGB gives none); WebP's
// ICCP chunk. CMYK pixels with a CMYK profile are made sRGB through it (and carry none);
// without one the ink formula applies. The PNG, JPEG and TIFF encoders write a bitmap's
// profile back; GIF and BMP files have none (see imaging::srgb_pixels).
//
// Large images are encoded on several threads of the imaging pool (imaging/parallel.hpp) inside
// the one call: PNG image data in blocks, compressed TIFF pages in groups of strips; the bytes
// are the same on any number of threads.
//
// Encoders take 1, 8 or 16-bit Bitmaps of any colour model (CMYK is converted to RGB where the
// format has no CMYK) and write:
//  - PNG: the bitmap's depth and alpha (16 bits kept, premultiplied alpha undone), pHYs when
//    the resolution is not 72 dpi.
//  - JPEG: 8-bit grey or RGB at quality factor 0..1 (clamped; NaN counts as 0); alpha is
//    dropped (callers draw over white first); a JFIF density in dots per inch.
//  - BMP: 24-bit BGR, or with alpha a 32-bit BITMAPV4HEADER file with an alpha bit field;
//    bottom-up rows.
//  - GIF: at most 256 colours through libimagequant with dithering; with gif_transparency,
//    pixels under half alpha become one transparent index, otherwise alpha is dropped.
//  - TIFF: one directory a page; compression by TIFF code: 1 none, 5 LZW (with the horizontal
//    predictor), 32773 PackBits, 3 CCITT G3 and 4 CCITT G4 (1-bit pages only), 7 JPEG (8-bit
//    pages without alpha, at the quality factor; 6, the old-style code, writes new-style 7).
//    Any other code, or one that does not apply to a page, writes that page uncompressed.
//    1-bit pages are written min-is-white (the fax convention), CMYK pages as CMYK.
//
// Fault sites: "imaging.alloc" (bitmap memory, see bitmap.hpp); "imaging.decode.png",
// "imaging.decode.jpeg", "imaging.decode.gif", "imaging.decode.tiff", "imaging.decode.bmp",
// "imaging.decode.heif", "imaging.decode.webp" (the decoder fails as on bad data);
// "imaging.encode.png", "imaging.encode.jpeg", "imaging.encode.gif", "imaging.encode.tiff",
// "imaging.encode.bmp" (the encoder fails).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/bitmap.hpp"
#include "imaging/pixel_memory.hpp"
#include "imaging/result.hpp"

namespace imaging {

enum class Format { None, PNG, JPEG, GIF, TIFF, BMP, HEIF, WebP };

// "PNG", "JPEG", "GIF", "TIFF", "BMP", "HEIF", "WebP", or "none".
const char *format_name(Format format);

// The format whose signature the bytes begin with, or Format::None.
Format sniff(const std::uint8_t *bytes, std::size_t size);

// The memory one load may keep (the pixels of every page of a TIFF and the colour profile each
// page carries, the first frame of a GIF): that of the largest single image, 64 Mpixels of
// 16-bit RGBA, so that a small file of many huge pages is refused rather than taking the
// address space. Turning a page upright takes one page more for a moment.
constexpr std::uint64_t kMaxLoadBytes = std::uint64_t(kMaxPixels) * 8;

struct DecodeOptions {
  // Turn and flip the pixels as the file's orientation (JPEG and WebP EXIF, TIFF tag, HEIF
  // irot/imir) says.
  bool apply_orientation = true;
  // JPEG and still WebP: decode at 1/1, 1/2, 1/4 or 1/8 of the size (DCT scaling, libwebp's
  // scaled decoding); the resolution is divided alike, so the image keeps its size in points.
  int jpeg_scale_denom = 1;
  // The load's memory budget, checked before each allocation (at most kMaxLoadBytes).
  std::uint64_t max_load_bytes = kMaxLoadBytes;
};

struct Decoded {
  Format format = Format::None;
  std::vector<Bitmap> pages;  // at least one after a successful decode
  int frame_count = 1;        // GIF and WebP frames in the file; 1 for the other formats
  std::int32_t width = 0;     // first page's pixel size, after orientation and scaling
  std::int32_t height = 0;
  std::int32_t source_width = 0;  // the same before JPEG scaling
  std::int32_t source_height = 0;
  double dpi_x = 72.0;  // first page's resolution (divided by the JPEG scale)
  double dpi_y = 72.0;
  int orientation = 1;  // 1..8 as the file states it, whether applied or not
};

// Decodes the whole file, or says why not: one line such as "PNG: IHDR: CRC error" or
// "TIFF: image too large (...)" naming the format first, and the kind of failure (too large,
// too many pages, truncated, unsupported, not an image...). Every page of one file, and every
// colour profile it carries, draws on one memory budget (`DecodeOptions::max_load_bytes`, at
// most kMaxLoadBytes), checked before each allocation.
Result<Decoded> decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options);

// The same, with the outcome as a flag: on failure `out` is left empty and `error` (when
// given) holds the reason.
bool decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options, Decoded &out,
            Error *error = nullptr);

// True exactly when decode() with default options would succeed (it decodes, at the smallest
// JPEG scale, and throws the pixels away).
bool can_decode(const std::uint8_t *bytes, std::size_t size);

// Where a TIFF file of one page already holds that page's pixels as decode() gives them: 8 or
// 16-bit grey or RGB samples (alpha after them) stored uncompressed, upright and in the
// machine's byte order, the rows following one another without padding from byte `offset` of
// the file. `shape` is then the page decode() gives, its pixels left empty. False for any other
// file (more pages, compression, tiles, planes, other depths, turned...), which decode() reads.
bool tiff_pixels_in_place(const std::uint8_t *bytes, std::size_t size, Bitmap &shape,
                          std::size_t &offset);

// TIFF compression codes as AppKit passes them.
enum TiffCompression : int {
  kTiffNone = 1,
  kTiffCCITT3 = 3,
  kTiffCCITT4 = 4,
  kTiffLZW = 5,
  kTiffOldJPEG = 6,
  kTiffJPEG = 7,
  kTiffPackBits = 32773,
};

struct EncodeOptions {
  float quality = 1.0f;  // JPEG and JPEG-in-TIFF, 0..1
  int tiff_compression = kTiffNone;
  bool gif_transparency = false;  // GIF: mostly transparent pixels to a transparent index
};

// Encodes one bitmap as PNG, JPEG, GIF, TIFF or BMP into `out` (replacing its contents; empty
// after a failure). HEIF and WebP have no encoder: "encode: no encoder for this format".
bool encode(Format format, const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
            Error *error = nullptr);

// Encodes every bitmap as one page of a TIFF file.
bool encode_tiff(const std::vector<Bitmap> &pages, const EncodeOptions &options, EncodedBytes &out,
                 Error *error = nullptr);

// Writes row y of a page into `row`, in the layout of the page's shape (bytes_per_row bytes).
// Compressed pages call it from several threads at once, each row once.
using RowFill = std::function<void(std::int32_t y, std::uint8_t *row)>;

// A TIFF page whose rows are made while the file is written, for pixels held in another form
// (a drawing surface) that would otherwise be copied whole into a bitmap first. `shape` gives
// the layout and resolution (its pixels are not read; bytes_per_row unpadded) and `fill` each
// row; only 8- and 16-bit layouts, which are written as they are.
struct TiffRowPage {
  Bitmap shape;
  RowFill fill;
};

// encode_tiff over pages given row by row; fails for a page without a fill or of another
// layout.
bool encode_tiff_rows(const std::vector<TiffRowPage> &pages, const EncodeOptions &options,
                      EncodedBytes &out, Error *error = nullptr);

}  // namespace imaging
