// What the bitmap representation's files share: the class, and filling a representation with
// a decoded or drawn Bitmap's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bitmap_store.hpp"
#include "imaging/bitmap.hpp"
#include "imaging/codecs.hpp"
#include "imaging/mapped_file.hpp"
#include "objc/retained.hpp"

namespace appkit {

Class BitmapRepClass();

// The pixel store of a bitmap representation; nil for one no initialiser has filled (or for an
// object of another class).
BitmapStore *StoreOfBitmap(id representation);

// Makes the (allocated, not yet filled) representation share `bitmap`'s pixels and describe
// them; false when the store cannot be made, and then the representation is unchanged.
// `borrowed`: the pixels are an immutable object's bytes, copied before any write.
bool AdoptBitmap(id representation, const imaging::Bitmap &bitmap, bool borrowed = false);

// NewBitmapRepresentation, its pixels borrowed (as AdoptBitmap takes them) when `borrowed`.
id NewRepresentationOver(const imaging::Bitmap &bitmap, bool borrowed);

// A new representation (+1) of `shape`'s pixel size, depth, resolution and colour (its pixels
// not used) whose pixels are decoded from `pending` when first asked; nil when memory runs out.
id NewPendingRepresentation(const imaging::Bitmap &shape, std::unique_ptr<PendingDecode> pending);

// The pixels a drawing of the whole representation at `need_width` × `need_height` pixels
// reads, and the representation's full size in their pixels (its pixel size divided by their
// reduction). A bitmap representation whose JPEG pixels still wait gives a DCT-scaled decode
// (DrawingBitmapFromStore); any other gives RepresentationPixels. False when none can be had.
struct DrawingPixels {
  imaging::Bitmap bitmap;
  double content_width = 0;
  double content_height = 0;
};
bool PixelsForDrawing(id representation, double need_width, double need_height, DrawingPixels &out);

// Image file bytes, and the NSData they are the bytes of when they come from one, or the mapped
// file they are (both nil when the caller holds them only for the call).
struct DataBytes {
  const std::uint8_t *bytes = nullptr;
  std::size_t size = 0;
  id data = nullptr;
  std::shared_ptr<imaging::MappedFile> file;
};
// The bytes and length of an NSData (nil gives none); raises NSInvalidArgumentException for an
// object that is not NSData.
DataBytes BytesOfData(id data);

// Decodes image file bytes into one new NSBitmapImageRep per page, in page order; false, with
// `out` empty and nothing left allocated, when the bytes do not decode or memory runs out. A
// JPEG is checked at an eighth of its size and its pixels wait until first asked for, over its
// NSData (a copy, which for immutable data is the same object), its mapped file, or else a copy
// of the bytes.
bool DecodeRepresentations(const DataBytes &encoded, const imaging::DecodeOptions &options,
                           std::vector<objc::Retained<>> &out);

}  // namespace appkit
