// The pixel memory of one NSBitmapImageRep and its layout: decoded pages, memory allocated for
// the planes initialiser, or a caller's planes. Checking a requested layout, allocating it and
// giving it as an imaging::Bitmap (shared or repacked) live here; the class file only holds a
// pointer to the store.
//
// A JPEG page may wait for its pixels: its layout comes from a check decoded at an eighth of the
// size (which reads every coefficient, so it is as strict as a full decode), and the file's
// bytes are kept until the pixels are first asked for. Drawing at half the size or less does not
// ask for them: it reads a DCT-scaled decode, the check's own when an eighth is enough, and the
// last scaled decode is kept for the next draw. A large one drawn at full size is decoded for
// that drawing alone.
//
// Pixels read from TIFF data that already holds them as rows are the data's own bytes, shared
// (the store keeps the data) until something asks to write them: then they are copied first.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/bitmap.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "imaging/mapped_file.hpp"
#include "objc/retained.hpp"

namespace appkit {

constexpr int kMaxPlanes = 5;

struct PixelLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  int bits_per_sample = 8;
  int samples_per_pixel = 4;
  int bits_per_pixel = 32;  // of one plane's pixel: bits_per_sample when planar
  std::int32_t bytes_per_row = 0;
  bool has_alpha = true;
  bool planar = false;
  bool premultiplied = false;
  imaging::ColorModel model = imaging::ColorModel::RGB;
  double dpi_x = 72.0;
  double dpi_y = 72.0;
  imaging::ProfileRef profile;  // the pixels' ICC profile; null for sRGB

  int plane_count() const { return planar ? samples_per_pixel : 1; }
};

// The parameters of initWithBitmapDataPlanes:... as the caller passed them.
struct PlaneRequest {
  int width, height, bits_per_sample, samples_per_pixel;
  bool has_alpha, planar;
  imaging::ColorModel model;          // from the colour space name, checked by the caller
  int bytes_per_row, bits_per_pixel;  // 0: computed
};

// Fills `out` from `request` (computing 0 rows and pixel sizes); false for any inconsistent or
// unsupported parameter, as NSBitmapImageRep.h lists them.
bool LayoutFromRequest(const PlaneRequest &request, PixelLayout &out);

// A JPEG file whose pixels are decoded on first use, and its latest scaled decode (the load's
// check at first): `scaled` holds the pixels at 1/scaled_denom of the size, or none.
struct PendingDecode {
  const std::uint8_t *bytes = nullptr;  // the file: in `data`, `file` or `own_bytes`
  std::size_t size = 0;
  objc::Retained<> data;                      // an immutable NSData holding the file
  std::shared_ptr<imaging::MappedFile> file;  // or the file mapped
  std::vector<std::uint8_t> own_bytes;        // else a copy of it
  imaging::DecodeOptions options;
  imaging::Bitmap scaled;
  int scaled_denom = 0;
};

struct BitmapStore {
  PixelLayout layout;
  std::shared_ptr<std::uint8_t[]> memory;  // own pixels; empty over a caller's planes
  std::uint8_t *planes[kMaxPlanes] = {};
  // The pixels are bytes of an immutable object the store keeps (the TIFF data they were read
  // from): read as they are, copied into memory of the store's own before anything writes.
  bool borrowed = false;
  std::unique_ptr<PendingDecode> pending;  // set while the pixels wait to be decoded
  std::mutex decoding;                     // guards pending and the pixels it brings
  int frame_count = 0;  // the file's frames (GIF, WebP) for NSImageFrameCount; 0 for others
};

// A store of zeroed memory for `layout` (fault site "appkit.bitmap.alloc"); nullptr when the
// memory cannot be had.
std::unique_ptr<BitmapStore> AllocateStore(const PixelLayout &layout);
// A store over the caller's planes (as many as the layout has, none nil).
std::unique_ptr<BitmapStore> StoreOverPlanes(const PixelLayout &layout,
                                             std::uint8_t *const *planes);
// A store sharing a decoded or drawn bitmap's pixels; nullptr when the bitmap is not readable.
std::unique_ptr<BitmapStore> StoreOverBitmap(const imaging::Bitmap &bitmap);
// A store of `shape`'s layout (no pixels yet) that decodes `pending` when first asked; nullptr
// when memory runs out.
std::unique_ptr<BitmapStore> PendingStore(const imaging::Bitmap &shape,
                                          std::unique_ptr<PendingDecode> pending);
// Decodes a pending store's pixels now; false when it has none and cannot get them (the decode
// fails or runs out of memory; it is tried again next time).
bool EnsurePixels(BitmapStore &store);

// EnsurePixels, then a copy of borrowed pixels into memory of the store's own, so that the
// caller may write them (fault site "appkit.bitmap.alloc"); false when either cannot be had,
// and then the store is unchanged.
bool EnsureWritablePixels(BitmapStore &store);

// The pixels to draw the whole store from at `need_width` × `need_height` pixels: while a JPEG's
// pixels wait, the kept scaled decode or a new one at the largest DCT scale (1/2, 1/4, 1/8) that
// stays at least that large, without decoding the full size; at full size, for pixels of more
// than 16 MiB, a decode of the drawing's own that the store does not keep (the pixels wait on);
// else BitmapFromStore's. `denom` is
// the reduction of `out` (1 for the full size). False when no pixels can be had.
bool DrawingBitmapFromStore(BitmapStore &store, double need_width, double need_height,
                            imaging::Bitmap &out, int &denom);

// The store's pixels as a Bitmap: shared when meshed without padding, else a repacked copy
// (fault site "appkit.bitmap.alloc"). False when the pixels or the copy cannot be had.
bool BitmapFromStore(BitmapStore &store, imaging::Bitmap &out);

}  // namespace appkit
