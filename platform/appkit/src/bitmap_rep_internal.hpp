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
#include "objc/retained.hpp"

namespace appkit {

Class BitmapRepClass();

// Makes the (allocated, not yet filled) representation share `bitmap`'s pixels and describe
// them; false when the store cannot be made, and then the representation is unchanged.
bool AdoptBitmap(id representation, const imaging::Bitmap &bitmap);

// A new representation (+1) of `shape`'s pixel size, depth, resolution and colour (its pixels
// not used) whose pixels are decoded from `pending` when first asked; nil when memory runs out.
id NewPendingRepresentation(const imaging::Bitmap &shape, std::unique_ptr<PendingDecode> pending);

// Decodes image file bytes into one new NSBitmapImageRep per page, in page order; false, with
// `out` empty and nothing left allocated, when the bytes do not decode or memory runs out. A
// JPEG is checked at an eighth of its size and its pixels wait until first asked for.
bool DecodeRepresentations(const std::uint8_t *bytes, std::size_t size,
                           const imaging::DecodeOptions &options,
                           std::vector<objc::Retained<>> &out);

// The bytes and length of an NSData (nil gives none); raises NSInvalidArgumentException for an
// object that is not NSData.
struct DataBytes {
  const std::uint8_t *bytes = nullptr;
  std::size_t size = 0;
};
DataBytes BytesOfData(id data);

}  // namespace appkit
