// What the image drawing files share: the representations lockFocus draws into (the cached
// representation, or a bitmap representation when the focus switch says so), the exact copies
// between their 32-bit surfaces and premultiplied RGBA bitmaps, and the pixels a drawing of an
// image reads.
#pragma once

#include <cstdint>

#include "Foundation/Foundation.h"
#include "imaging/bitmap.hpp"
#include "imaging/codecs.hpp"
#include "imaging/raster.hpp"

namespace appkit {

// The pixel size of an offscreen image of `size` points (each side rounded up); false for a
// size that is not positive and finite in both directions or beyond imaging's limits.
bool DrawablePixels(NSSize size, std::int32_t &width, std::int32_t &height);

// --- Representations that lockFocus draws into.

Class CachedImageRepClass();
// A new cached representation (+1) of `size` points over transparent pixels; nil when the size
// is not drawable or memory runs out.
id NewCachedRepresentation(NSSize size);
// The pixels of a cached representation (shared, not copied); false for any other object.
bool CachedSurface(id representation, imaging::Surface &out);

// A new NSBitmapImageRep (+1) of `size` points over `pixels` (8-bit RGBA, premultiplied,
// shared), known from then on as one lockFocus draws into; nil when it cannot be made.
id NewFocusBitmapRepresentation(const imaging::Bitmap &pixels, NSSize size);
bool IsFocusBitmapRepresentation(id representation);

// True for the representations above, which belong to one image and are copied with it.
bool IsDrawnRepresentation(id representation);
// A copy (+1) of a drawn representation with pixels of its own; nil when memory runs out.
id CopyDrawnRepresentation(id representation);

// --- Exact copies between surfaces and premultiplied 8-bit RGBA bitmaps.

// A new bitmap (fault site "imaging.alloc") with the surface's pixels, colour premultiplied as
// the surface holds it; false when memory runs out.
bool PremultipliedBitmapOf(const imaging::Surface &surface, imaging::Bitmap &out);
// Writes the surface into `target`, a premultiplied 8-bit RGBA bitmap of the same size.
void WritePremultiplied(const imaging::Surface &surface, const imaging::Bitmap &target);
// The cached representation as a TIFF page written row by row from its surface, with what
// RepresentationPixels would answer for it as the shape (no pixel memory); false for any other
// object.
bool CachedTiffPage(id representation, imaging::TiffRowPage &out);

// --- What drawing an image reads.

// A cache's surface, or a bitmap representation's pixels (drawn from in place where the pixel
// engine can, else converted for the draw).
struct ImageSource {
  imaging::Surface pixels;  // empty when the source is `bitmap`
  imaging::Bitmap bitmap;
  double content_width = 0;  // the image's full size in the source's pixels
  double content_height = 0;
};

// The pixels of the image's representation that draws best when the whole image is drawn at
// `pixel_width` × `pixel_height`: its lockFocus cache when it has one, else the smallest bitmap
// at least that large, else the largest; a waiting JPEG's or WebP's at the smallest scale that is
// still that large. False when no representation gives pixels the pixel engine can read; raises
// NSMallocException when the chosen one holds pixels it cannot give (memory, a waiting decode).
bool ImageSourceFor(id image, double pixel_width, double pixel_height, ImageSource &out);

// Draws the source into `into` as `params` say; raises NSMallocException when the draw loses
// its scratch memory.
void DrawSource(const ImageSource &source, const imaging::Surface &into,
                const imaging::DrawParams &params);

// Draws the whole image (of `size` points) into `into` with the copy operation, upright, as
// what a new lockFocus cache starts with. Nothing when the image has no pixels to give; raises
// as ImageSourceFor and DrawSource do.
void RenderImageInto(id image, NSSize size, const imaging::Surface &into);

}  // namespace appkit
