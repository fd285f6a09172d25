// The representations that -[NSImage lockFocus] draws into. NSCachedImageRep (an NSImageRep, not
// a bitmap representation, as Cocoa's offscreen cache) holds a 32-bit surface in the pixel
// engine's native order; when the focus switch asks for bitmaps, lockFocus draws into a plain
// NSBitmapImageRep instead, known afterwards by its pixel memory. Both cover the image's size in
// points with one pixel a point, rounded up.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "AppKit/NSGraphics.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "bitmap_rep_internal.hpp"
#include "drawing_internal.hpp"
#include "fault/fault.h"
#include "image_drawing_internal.hpp"
#include "image_rep_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

struct CacheData {
  imaging::Surface surface;
};

struct CacheIvars {
  CacheData *data;  // owned; nil for a representation made without NewCachedRepresentation
};

cf::IvarSlot<CacheIvars> cache_slot;
Class cache_class = nullptr;

// The pixel memories of the bitmaps lockFocus made. An entry lives no longer than the memory,
// so a representation made later at a reused address is never taken for one of them.
std::mutex focus_pixels_mutex;
std::vector<std::weak_ptr<std::uint8_t[]>> focus_pixels;

bool RememberFocusPixels(const std::shared_ptr<std::uint8_t[]> &pixels) {
  std::lock_guard<std::mutex> hold(focus_pixels_mutex);
  std::erase_if(focus_pixels, [](const auto &entry) { return entry.expired(); });
  try {
    focus_pixels.emplace_back(pixels);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

bool SameMemory(const std::weak_ptr<std::uint8_t[]> &a, const std::shared_ptr<std::uint8_t[]> &b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Only 8-bit premultiplied RGBA bitmaps can be one (checked first: asking for the pixels of a
// JPEG waiting to be decoded would decode it).
bool IsFocusBitmap(id rep) {
  if (!objc::is_kind_of(rep, appkit::BitmapRepClass()) ||
      objc::send<int>(rep, objc::sel<"bitsPerSample">()) != 8 ||
      objc::send<BOOL>(rep, objc::sel<"hasAlpha">()) == NO ||
      objc::send<unsigned>(rep, objc::sel<"bitmapFormat">()) != 0) {
    return false;
  }
  imaging::Bitmap pixels;
  if (!appkit::RepresentationPixels(rep, pixels)) return false;
  std::lock_guard<std::mutex> hold(focus_pixels_mutex);
  return std::any_of(focus_pixels.begin(), focus_pixels.end(),
                     [&](const auto &entry) { return SameMemory(entry, pixels.pixels); });
}

void CacheDealloc(id self, SEL) {
  delete cache_slot.Of(self).data;
  objc::send_super<void>(self, cache_class, objc::sel<"dealloc">());
}

BOOL CacheGetPixels(id self, SEL, imaging::Bitmap *out) {
  CacheData *data = cache_slot.Of(self).data;
  if (data == nullptr) return NO;
  if (out == nullptr) return YES;
  return appkit::PremultipliedBitmapOf(data->surface, *out) ? YES : NO;
}

void DescribeCache(id rep, NSSize size, const imaging::Surface &surface) {
  appkit::RepAttributes &a = appkit::AttributesOf(rep);
  a.size = size;
  a.pixels_wide = surface.width;
  a.pixels_high = surface.height;
  a.bits_per_sample = 8;
  a.has_alpha = YES;
  a.opaque = NO;
  objc::send<void>(rep, objc::sel<"setColorSpaceName:">(), NSCalibratedRGBColorSpace);
}

// A new cached representation (+1) over `surface`; nil when memory runs out.
id NewCacheOver(NSSize size, imaging::Surface surface) {
  if (qvx_fault_hit("appkit.cache.alloc")) return nullptr;
  std::unique_ptr<CacheData> data(new (std::nothrow) CacheData{std::move(surface)});
  if (data == nullptr) return nullptr;
  id rep = objc::send<id>(objc::send<id>(cache_class, objc::sel<"alloc">()), objc::sel<"init">());
  if (rep == nullptr) return nullptr;
  cache_slot.Of(rep).data = data.release();
  DescribeCache(rep, size, cache_slot.Of(rep).data->surface);
  return rep;
}

id CopyCache(id rep) {
  imaging::Surface from, to;
  if (!appkit::CachedSurface(rep, from) ||
      !imaging::make_surface(to, from.width, from.height, from.order)) {
    return nullptr;
  }
  for (std::int32_t y = 0; y < from.height; ++y) {
    std::memcpy(to.row(y), from.row(y), std::size_t(from.width) * 4);
  }
  return NewCacheOver(objc::send<NSSize>(rep, objc::sel<"size">()), std::move(to));
}

id CopyFocusBitmap(id rep) {
  imaging::Bitmap from, to;
  if (!appkit::RepresentationPixels(rep, from) ||
      !imaging::allocate(to, from.width, from.height, 8, 4, true, imaging::ColorModel::RGB)) {
    return nullptr;
  }
  to.premultiplied = true;
  std::memcpy(to.pixels.get(), from.pixels.get(), to.byte_size());
  return appkit::NewFocusBitmapRepresentation(to, objc::send<NSSize>(rep, objc::sel<"size">()));
}

}  // namespace

namespace appkit {

Class CachedImageRepClass() { return cache_class; }

id NewCachedRepresentation(NSSize size) {
  std::int32_t width = 0, height = 0;
  imaging::Surface surface;
  if (!DrawablePixels(size, width, height) ||
      !imaging::make_surface(surface, width, height, imaging::PixelOrder::Native)) {
    return nullptr;
  }
  return NewCacheOver(size, std::move(surface));
}

bool CachedSurface(id representation, imaging::Surface &out) {
  if (representation == nullptr || !objc::is_kind_of(representation, cache_class)) return false;
  CacheData *data = cache_slot.Of(representation).data;
  if (data == nullptr) return false;
  out = data->surface;
  return true;
}

bool CachedTiffPage(id representation, imaging::TiffRowPage &out) {
  imaging::Surface surface;
  if (!CachedSurface(representation, surface) || !imaging::surface_valid(surface)) return false;
  imaging::Bitmap shape;
  shape.width = surface.width;
  shape.height = surface.height;
  shape.bits_per_sample = 8;
  shape.samples_per_pixel = 4;
  shape.has_alpha = true;
  shape.premultiplied = true;
  shape.model = imaging::ColorModel::RGB;
  shape.bytes_per_row = surface.width * 4;
  TakeResolutionFromSize(AttributesOf(representation).size, shape);
  out.shape = shape;
  out.fill = [surface](std::int32_t y, std::uint8_t *row) {
    imaging::premultiplied_rgba_row(surface, y, row);
  };
  return true;
}

id NewFocusBitmapRepresentation(const imaging::Bitmap &pixels, NSSize size) {
  if (!RememberFocusPixels(pixels.pixels)) return nullptr;
  id rep = NewBitmapRepresentation(pixels);
  if (rep != nullptr) AttributesOf(rep).size = size;
  return rep;
}

bool IsFocusBitmapRepresentation(id representation) { return IsFocusBitmap(representation); }

bool IsDrawnRepresentation(id representation) {
  return objc::is_kind_of(representation, cache_class) || IsFocusBitmap(representation);
}

id CopyDrawnRepresentation(id representation) {
  return objc::is_kind_of(representation, cache_class) ? CopyCache(representation)
                                                       : CopyFocusBitmap(representation);
}

void RegisterCachedImageRepClass() {
  Class base = ImageRepClass();
  cache_class = cf::DefineClass({"NSCachedImageRep",
                                 base,
                                 cache_slot.Reserve(base),
                                 {
                                     {"dealloc", cf::Imp(CacheDealloc), "v8@0:4"},
                                     {"qvx_getPixels:", cf::Imp(CacheGetPixels), "c12@0:4^v8"},
                                 },
                                 {}});
}

}  // namespace appkit
