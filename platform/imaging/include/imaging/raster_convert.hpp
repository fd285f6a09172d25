// Conversions between Bitmaps (what the codecs decode and encode) and 32-bit premultiplied
// surfaces (what drawing works on).
//
// Into a surface: any Bitmap the codecs make: gray, RGB or CMYK; 1, 8 or 16 bits a sample; with
// or without alpha; premultiplied or not. Samples are read as follows: 16-bit samples become
// round(v × 255 / 65535); a 1-bit sample is 0 or 255; gray is a white level (0 black); CMYK
// samples are ink amounts (0 none), made RGB as R = (255 − C)(255 − K) / 255 and so on; a bitmap
// without alpha is opaque; colour is then multiplied by alpha with rounding to nearest (an
// already premultiplied bitmap keeps its colour, capped at its alpha).
//
// Out of a surface: 8-bit RGBA with colour divided back by alpha (rounded to nearest, 0 where
// alpha is 0), or 8-bit RGB: the same colour without its alpha (an encoder that wants the image
// over a background draws that background first, as the opaque representation does).
#pragma once

#include "imaging/bitmap.hpp"
#include "imaging/raster_surface.hpp"

namespace imaging {

// True when `bitmap` is a shape the conversions read: allowed size, pixels present, 1/8/16 bits,
// a sample count that fits its colour model and alpha, rows long enough.
bool bitmap_readable(const Bitmap &bitmap, Error *error = nullptr);

// Writes `bitmap` into `target`, which must have the same width and height. Fails, writing
// nothing, when the bitmap is not readable or the sizes differ.
bool convert_bitmap(const Bitmap &bitmap, const Surface &target, Error *error = nullptr);

// Makes `out` a new surface in `order` holding `bitmap`'s pixels. Fails, leaving `out`
// unchanged, when the bitmap is not readable or the surface cannot be made.
bool surface_from_bitmap(const Bitmap &bitmap, PixelOrder order, Surface &out,
                         Error *error = nullptr);

enum class BitmapLayout {
  RGBA8,  // 4 samples, alpha last, not premultiplied
  RGB8,   // 3 samples, no alpha
};

// Makes `out` a new 8-bit RGB bitmap (through imaging::allocate, fault site "imaging.alloc") from
// `surface`. Fails, leaving `out` unchanged, for an invalid surface or when memory runs out.
bool bitmap_from_surface(const Surface &surface, BitmapLayout layout, Bitmap &out,
                         Error *error = nullptr);

// Writes `surface` into `target`, an existing 8-bit RGB bitmap of the same size with 4 samples
// (alpha, not premultiplied) or 3 (no alpha), rows as it lays them out. Fails, writing nothing,
// for any other target.
bool convert_surface(const Surface &surface, const Bitmap &target, Error *error = nullptr);

// Writes row y of `surface` into `out` (4 × width bytes) as RGBA with the colour kept
// premultiplied, exactly as stored.
void premultiplied_rgba_row(const Surface &surface, std::int32_t y, std::uint8_t *out);

}  // namespace imaging
