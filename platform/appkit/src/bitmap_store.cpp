// Bitmap stores: the layouts the planes initialiser accepts, their memory, and the Bitmap view
// that drawing and encoding read.
#include "bitmap_store.hpp"

#include <cstring>
#include <new>

#include "fault/fault.h"
#include "imaging/pixel_memory.hpp"

namespace appkit {
namespace {

// As much pixel memory as the largest bitmap the codecs make (64 Mpixels of 16-bit RGBA).
constexpr std::int64_t kMaxStoreBytes = imaging::kMaxPixels * 8;

// The largest full-size decode a drawing leaves in the store for later draws and callers.
// Larger files (a camera's photo of more than about 5 megapixels) are decoded for each drawing
// at full size and their pixels go when it ends: such drawings are one-off renderings (an
// export, an encoding), and keeping the pixels would hold them beside the drawing's own.
constexpr std::size_t kKeptDrawingBytes = std::size_t(16) << 20;

// Counts colour samples without alpha, which LayoutFromRequest adds itself.
int ColorSamples(imaging::ColorModel model) {
  switch (model) {
    case imaging::ColorModel::Gray:
      return 1;
    case imaging::ColorModel::CMYK:
      return 4;
    case imaging::ColorModel::RGB:
      break;
  }
  return 3;
}

// Bits per pixel as given or computed; 0 when the request's pixels cannot be laid out so.
int PixelBits(const PlaneRequest &r) {
  // The bits a pixel takes within one plane: 8-bit RGBA gives 32 when meshed but 8 when planar.
  const int packed = r.planar ? r.bits_per_sample : r.bits_per_sample * r.samples_per_pixel;
  const int bits = r.bits_per_pixel == 0 ? packed : r.bits_per_pixel;
  if (r.planar) {
    if (bits != r.bits_per_sample) return 0;
    // One-bit samples spread over several planes would need merging bit by bit, and Repack moves
    // whole bytes only.
    if (r.bits_per_sample == 1 && r.samples_per_pixel > 1) return 0;
    return bits;
  }
  if (bits == packed) return bits;
  // Wider pixels may carry padding in whole bytes: 8-bit RGB needs 24 bits, so 32 is accepted
  // while 28 and 16 are refused. One-bit samples cannot be padded.
  if (r.bits_per_sample == 1 || bits < packed || bits % 8 != 0) return 0;
  return bits;
}

// True when the planes can be handed out as a Bitmap without copying. Padding at the end of rows
// does not matter, because the row length travels with the bitmap; padding inside pixels does.
bool SharesLayout(const PixelLayout &l) {
  return (!l.planar || l.samples_per_pixel == 1) &&
         l.bits_per_pixel == l.bits_per_sample * l.samples_per_pixel;
}

imaging::Bitmap ShapeOf(const PixelLayout &l) {
  imaging::Bitmap b;
  b.width = l.width;
  b.height = l.height;
  b.bits_per_sample = l.bits_per_sample;
  b.samples_per_pixel = l.samples_per_pixel;
  b.has_alpha = l.has_alpha;
  b.premultiplied = l.premultiplied;
  b.model = l.model;
  b.dpi_x = l.dpi_x;
  b.dpi_y = l.dpi_y;
  b.profile = l.profile;
  return b;
}

// Copies planar or padded 8/16-bit samples into the meshed, unpadded rows of `out`.
void Repack(const BitmapStore &store, const imaging::Bitmap &out) {
  const PixelLayout &l = store.layout;
  // One-bit layouts that LayoutFromRequest accepts satisfy SharesLayout and do not come here, so a
  // sample is at least one byte.
  const int sample_bytes = l.bits_per_sample / 8;
  const int pixel_bytes = l.bits_per_pixel / 8;
  // With RGB padded to 32 bits, pixel_bytes is 4 and this is 3: pixels are read at 0, 4, 8 and
  // written at 0, 3, 6, dropping the fourth byte.
  const int meshed = sample_bytes * l.samples_per_pixel;
  for (std::int32_t y = 0; y < l.height; ++y) {
    std::uint8_t *to = out.row(y);
    // The same offset serves all planes, because they share one row length.
    const std::size_t row = std::size_t(y) * std::size_t(l.bytes_per_row);
    for (std::int32_t x = 0; x < l.width; ++x, to += meshed) {
      if (!l.planar) {
        std::memcpy(to, store.planes[0] + row + std::size_t(x) * pixel_bytes, meshed);
        continue;
      }
      for (int s = 0; s < l.samples_per_pixel; ++s) {
        std::memcpy(to + s * sample_bytes, store.planes[s] + row + std::size_t(x) * sample_bytes,
                    sample_bytes);
      }
    }
  }
}

// The largest DCT scale denominator whose decode of a `width` × `height` image is at least
// `need_width` × `need_height` (libjpeg rounds scaled sides up); 1 when only the full size is.
int ScaleDenomFor(const PixelLayout &l, double need_width, double need_height) {
  // Written as a negation so that NaN, like zero and negative sizes, asks for the full size.
  if (!(need_width > 0 && need_height > 0)) return 1;
  // Coarsest first. For a 1000 × 800 image needed at 240 × 200, an eighth gives 125 × 100, too
  // small, and a quarter gives 250 × 200, which is enough.
  for (int denom : {8, 4, 2}) {
    if ((l.width + denom - 1) / denom >= need_width &&
        (l.height + denom - 1) / denom >= need_height) {
      return denom;
    }
  }
  return 1;
}

// The waiting JPEG's or WebP's pixels at 1/denom of the size or finer: the kept scaled decode when
// it is fine enough, else a new decode at 1/denom, kept in its place. Called with the store's lock.
bool ScaledPixels(BitmapStore &store, int denom, imaging::Bitmap &out, int &made_denom) {
  PendingDecode &p = *store.pending;
  // The kept decode only ever gets finer: after a request at a quarter replaces the eighth, a
  // later request for an eighth is served from the quarter.
  if (!p.scaled.pixels || p.scaled_denom > denom) {
    imaging::DecodeOptions options = p.options;
    options.jpeg_scale_denom = denom;
    imaging::Decoded decoded;
    if (!imaging::decode(p.bytes, p.size, options, decoded)) return false;
    const imaging::Bitmap &page = decoded.pages.front();
    const PixelLayout &l = store.layout;
    if (page.width != (l.width + denom - 1) / denom ||
        page.height != (l.height + denom - 1) / denom) {
      return false;  // the codec scaled otherwise than libjpeg's rule
    }
    // Bitmaps given out earlier hold their own reference to the old pixels, so replacing them here
    // does not disturb a drawing in progress.
    p.scaled = page;
    p.scaled_denom = denom;
  }
  out = p.scaled;
  // May be smaller than the denominator asked for, so the caller must size its content by this
  // value.
  made_denom = p.scaled_denom;
  return true;
}

// The waiting file's pixels at full size, decoded now; false when the decode fails or lays the
// page out otherwise than the load's check said. Called with the store's lock.
bool DecodeFullSize(const BitmapStore &store, imaging::Bitmap &out) {
  const PendingDecode &p = *store.pending;
  imaging::Decoded decoded;
  if (!imaging::decode(p.bytes, p.size, p.options, decoded)) return false;
  const imaging::Bitmap &page = decoded.pages.front();
  const PixelLayout &l = store.layout;
  if (page.width != l.width || page.height != l.height || page.bytes_per_row != l.bytes_per_row ||
      page.samples_per_pixel != l.samples_per_pixel) {
    return false;
  }
  out = page;
  return true;
}

}  // namespace

// Writes `out` only on success. Zero for bytes per row or bits per pixel means "work it out";
// negative values are refused.
bool LayoutFromRequest(const PlaneRequest &r, PixelLayout &out) {
  if (!imaging::dimensions_allowed(r.width, r.height)) return false;
  if (r.bits_per_sample != 1 && r.bits_per_sample != 8 && r.bits_per_sample != 16) return false;
  // Alpha counts as a sample, so RGB needs 3 without it and 4 with it.
  if (r.samples_per_pixel != ColorSamples(r.model) + (r.has_alpha ? 1 : 0)) return false;
  if (r.bytes_per_row < 0 || r.bits_per_pixel < 0) return false;
  const int bits = PixelBits(r);
  if (bits == 0) return false;
  // Rounds up to whole bytes in 64-bit arithmetic: ten one-bit pixels need 2 bytes.
  const std::int64_t needed = (std::int64_t(r.width) * bits + 7) / 8;
  const std::int64_t row = r.bytes_per_row == 0 ? needed : r.bytes_per_row;
  const int planes = r.planar ? r.samples_per_pixel : 1;
  // A longer row than needed is accepted as padding, and the size limit counts that padding in
  // each plane.
  if (row < needed || row * r.height * planes > kMaxStoreBytes) return false;
  PixelLayout l;
  l.width = r.width;
  l.height = r.height;
  l.bits_per_sample = r.bits_per_sample;
  l.samples_per_pixel = r.samples_per_pixel;
  l.bits_per_pixel = bits;
  l.bytes_per_row = std::int32_t(row);
  l.has_alpha = r.has_alpha;
  l.planar = r.planar;
  l.premultiplied = r.has_alpha;  // the planes initialiser's convention
  l.model = r.model;
  out = l;
  return true;
}

std::unique_ptr<BitmapStore> AllocateStore(const PixelLayout &layout) {
  const std::size_t plane = std::size_t(layout.bytes_per_row) * std::size_t(layout.height);
  if (qvx_fault_hit("appkit.bitmap.alloc")) return nullptr;
  // The pixel block uses nothrow new; the catch is for the store object and the shared pointer's
  // control block. If the latter cannot be allocated, shared_ptr deletes the block itself.
  try {
    auto store = std::make_unique<BitmapStore>();
    // One zeroed block holds the planes back to back: three planes of 10,000 bytes start at 0,
    // 10,000 and 20,000.
    std::uint8_t *memory = new (std::nothrow) std::uint8_t[plane * layout.plane_count()]();
    if (memory == nullptr) return nullptr;
    store->memory = std::shared_ptr<std::uint8_t[]>(memory);
    store->layout = layout;
    for (int i = 0; i < layout.plane_count(); ++i) store->planes[i] = memory + plane * i;
    return store;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// `memory` stays empty, which marks the planes as borrowed; BitmapFromStore checks it before
// sharing them.
std::unique_ptr<BitmapStore> StoreOverPlanes(const PixelLayout &layout,
                                             std::uint8_t *const *planes) {
  auto store = std::unique_ptr<BitmapStore>(new (std::nothrow) BitmapStore());
  if (store == nullptr) return nullptr;
  store->layout = layout;
  for (int i = 0; i < layout.plane_count(); ++i) store->planes[i] = planes[i];
  return store;
}

// The layout of a bitmap's shape: meshed, unpadded rows as the codecs lay them out.
PixelLayout LayoutOfBitmap(const imaging::Bitmap &bitmap) {
  PixelLayout l;
  l.width = bitmap.width;
  l.height = bitmap.height;
  l.bits_per_sample = bitmap.bits_per_sample;
  l.samples_per_pixel = bitmap.samples_per_pixel;
  l.bits_per_pixel = bitmap.bits_per_pixel();
  l.bytes_per_row = bitmap.bytes_per_row;
  l.has_alpha = bitmap.has_alpha;
  l.premultiplied = bitmap.premultiplied;
  l.model = bitmap.model;
  l.dpi_x = bitmap.dpi_x;
  l.dpi_y = bitmap.dpi_y;
  l.profile = bitmap.profile;
  return l;
}

std::unique_ptr<BitmapStore> StoreOverBitmap(const imaging::Bitmap &bitmap) {
  if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
  auto store = std::unique_ptr<BitmapStore>(new (std::nothrow) BitmapStore());
  if (store == nullptr) return nullptr;
  store->layout = LayoutOfBitmap(bitmap);
  // Holding a reference keeps the pixels alive after the bitmap passed in is gone. Codec rows are
  // meshed, so the first plane is enough.
  store->memory = bitmap.pixels;
  store->planes[0] = bitmap.pixels.get();
  return store;
}

// The planes stay unset; a non-null `pending` is what tells EnsurePixels there is decoding left to
// do.
std::unique_ptr<BitmapStore> PendingStore(const imaging::Bitmap &shape,
                                          std::unique_ptr<PendingDecode> pending) {
  auto store = std::unique_ptr<BitmapStore>(new (std::nothrow) BitmapStore());
  if (store == nullptr) return nullptr;
  store->layout = LayoutOfBitmap(shape);
  store->pending = std::move(pending);
  return store;
}

bool EnsurePixels(BitmapStore &store) {
  std::lock_guard<std::mutex> lock(store.decoding);
  if (!store.pending) return store.planes[0] != nullptr;
  imaging::Bitmap page;
  if (!DecodeFullSize(store, page)) return false;
  store.memory = page.pixels;
  store.planes[0] = page.pixels.get();
  store.pending.reset();
  return true;
}

bool EnsureWritablePixels(BitmapStore &store) {
  if (!EnsurePixels(store)) return false;
  std::lock_guard<std::mutex> lock(store.decoding);
  if (!store.borrowed) return true;
  const PixelLayout &l = store.layout;
  const std::size_t bytes =
      std::size_t(l.bytes_per_row) * std::size_t(l.height) * std::size_t(l.plane_count());
  if (qvx_fault_hit("appkit.bitmap.alloc")) return false;
  std::shared_ptr<std::uint8_t[]> own = imaging::allocate_pixel_memory(bytes, false);
  if (!own) return false;
  std::memcpy(own.get(), store.planes[0], bytes);
  store.memory = std::move(own);
  for (int i = 0; i < l.plane_count(); ++i) {
    store.planes[i] = store.memory.get() + std::size_t(l.bytes_per_row) * l.height * i;
  }
  store.borrowed = false;
  return true;
}

bool DrawingBitmapFromStore(BitmapStore &store, double need_width, double need_height,
                            imaging::Bitmap &out, int &denom) {
  {
    std::lock_guard<std::mutex> lock(store.decoding);
    if (store.pending) {
      const int wanted = ScaleDenomFor(store.layout, need_width, need_height);
      if (wanted > 1) return ScaledPixels(store, wanted, out, denom);
      const std::size_t full = std::size_t(store.layout.bytes_per_row) * store.layout.height;
      if (full > kKeptDrawingBytes) {
        denom = 1;
        return DecodeFullSize(store, out);
      }
    }
  }
  denom = 1;
  return BitmapFromStore(store, out);
}

bool BitmapFromStore(BitmapStore &store, imaging::Bitmap &out) {
  if (!EnsurePixels(store)) return false;
  imaging::Bitmap made = ShapeOf(store.layout);
  try {
    if (SharesLayout(store.layout)) {
      made.bytes_per_row = store.layout.bytes_per_row;
      // Owned memory is shared by reference count. Borrowed planes get a deleter that does
      // nothing, so the bitmap does not keep them alive.
      made.pixels = store.memory ? std::shared_ptr<std::uint8_t[]>(store.memory, store.planes[0])
                                 : std::shared_ptr<std::uint8_t[]>(store.planes[0], [](auto *) {});
      out = std::move(made);
      return true;
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (qvx_fault_hit("appkit.bitmap.alloc")) return false;
  imaging::Bitmap copy;
  if (!imaging::allocate(copy, made.width, made.height, made.bits_per_sample,
                         made.samples_per_pixel, made.has_alpha, made.model)) {
    return false;
  }
  // Only the row length and memory come from `copy`; the resolution and the premultiplied flag
  // stay as ShapeOf took them from the layout.
  made.bytes_per_row = copy.bytes_per_row;
  made.pixels = copy.pixels;
  Repack(store, made);
  out = std::move(made);
  return true;
}

}  // namespace appkit
