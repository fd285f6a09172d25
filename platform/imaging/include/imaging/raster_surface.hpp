// Surfaces: the 32-bit premultiplied pixels that the drawing side of the pixel engine reads and
// writes. A surface is a view (width, height, row bytes, byte order, first byte) over memory that
// belongs to someone else (a QuickDraw world, the memory of a Core Graphics bitmap context) or to
// the surface itself (caches, scratch images), in which case copies of the surface share it.
//
// Rows run top down, `row_bytes` apart (possibly more than 4 × width); every colour byte is
// already multiplied by the pixel's alpha. Two byte orders are drawable into and readable from:
//   PixelOrder::ARGB    memory A, R, G, B: QuickDraw worlds and bitmap contexts with
//                       premultiplied-first alpha (pixman's b8g8r8a8 on this little-endian host);
//   PixelOrder::Native  one host-order 32-bit word 0xAARRGGBB, memory B, G, R, A here (pixman's
//                       a8r8g8b8, the format with pixman's fast paths): for internal caches.
// Row bytes must be a multiple of 4 and the first byte 4-aligned, since pixman addresses rows in
// 32-bit words.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/bitmap.hpp"

namespace imaging {

enum class PixelOrder { ARGB, Native };

struct Surface {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t row_bytes = 0;
  PixelOrder order = PixelOrder::ARGB;
  std::uint8_t *data = nullptr;             // first byte of the top row
  std::shared_ptr<std::uint8_t[]> storage;  // set when the surface owns its pixels

  bool empty() const { return data == nullptr; }
  std::uint8_t *row(std::int32_t y) const { return data + std::size_t(y) * std::size_t(row_bytes); }
  std::uint8_t *pixel(std::int32_t x, std::int32_t y) const { return row(y) + std::size_t(x) * 4; }
};

// Byte offset of alpha inside one pixel of the given order (0 for ARGB, 3 for Native).
constexpr int alpha_offset(PixelOrder order) { return order == PixelOrder::ARGB ? 0 : 3; }

// Makes `out` a new transparent (all zero) surface that owns its pixels, rows exactly 4 × width
// bytes. Fails, allocating nothing and leaving `out` unchanged, for a width or height that is
// not allowed (dimensions_allowed) or when the memory cannot be had (fault site
// "imaging.surface").
bool make_surface(Surface &out, std::int32_t width, std::int32_t height, PixelOrder order,
                  Error *error = nullptr);

// Makes `out` a view of `pixels`, which the caller keeps alive for as long as the view is used.
// Fails, leaving `out` unchanged, for a null or unaligned address, a size that is not allowed,
// or row bytes below 4 × width or not a multiple of 4.
bool wrap_surface(Surface &out, void *pixels, std::int32_t width, std::int32_t height,
                  std::int32_t row_bytes, PixelOrder order, Error *error = nullptr);

// True when `surface` is a usable view: pixels present, size allowed, rows well formed.
bool surface_valid(const Surface &surface);

}  // namespace imaging
