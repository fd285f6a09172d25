// Worlds' pixels as 32-bit surfaces: a view for depth 32, and row-by-row conversions for the
// other depths. 16-bit pixels are big-endian words, as the world's memory order is for every
// depth (depth 32's A, R, G, B is the big-endian word 0xAARRGGBB).
// A surface may be a view of the world itself (surface_of), so depth 32 copies with memmove.
#include <cstring>

#include "QuickDraw/WorldPixels.hpp"
#include "world_table.hpp"

namespace {

using ReadRow = void (*)(const std::uint8_t *world_row, std::uint8_t *argb, std::int32_t width);
using WriteRow = void (*)(const std::uint8_t *argb, std::uint8_t *world_row, std::int32_t width);

// Repeats the top three bits in the low ones so that the range ends are exact: 0 stays 0, 31
// becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
// Scales to 0..31, rounding to nearest: 132 gives (4092 + 127) / 255 = 16. This undoes widen5 for
// each 5-bit value, so a depth-16 world survives a round trip, apart from the unused top bit.
unsigned narrow5(unsigned c) { return (c * 31 + 127) / 255; }

void read32(const std::uint8_t *src, std::uint8_t *argb, std::int32_t width) {
  std::memmove(argb, src, std::size_t(width) * 4);
}

void write32(const std::uint8_t *argb, std::uint8_t *dst, std::int32_t width) {
  std::memmove(dst, argb, std::size_t(width) * 4);
}

void read16(const std::uint8_t *src, std::uint8_t *argb, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, src += 2, argb += 4) {
    // Assembled byte by byte, so the result does not depend on the host's byte order. The bytes 7C
    // 00 give 0x7C00, red 31 and no green or blue, which becomes 255, 255, 0, 0.
    unsigned v = (unsigned(src[0]) << 8) | src[1];
    argb[0] = 255;
    argb[1] = widen5((v >> 10) & 31);
    argb[2] = widen5((v >> 5) & 31);
    argb[3] = widen5(v & 31);
  }
}

void write16(const std::uint8_t *argb, std::uint8_t *dst, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, dst += 2, argb += 4) {
    // narrow5 answers at most 31, so the three fields cannot overlap and the top bit stays 0.
    // White gives 0x7FFF, stored as 7F FF.
    unsigned v = (narrow5(argb[1]) << 10) | (narrow5(argb[2]) << 5) | narrow5(argb[3]);
    dst[0] = static_cast<std::uint8_t>(v >> 8);
    dst[1] = static_cast<std::uint8_t>(v);
  }
}

void read8(const std::uint8_t *src, std::uint8_t *argb, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, ++src, argb += 4) {
    argb[0] = 255;
    argb[1] = argb[2] = argb[3] = *src;
  }
}

void write8(const std::uint8_t *argb, std::uint8_t *dst, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, ++dst, argb += 4) {
    // The weights add up to 1000, so white gives 255000 and the result fits a byte. Equal
    // components come back unchanged, which makes read8 followed by write8 lossless; pure red
    // gives (76245 + 500) / 1000 = 76.
    unsigned weighted = 299u * argb[1] + 587u * argb[2] + 114u * argb[3];
    *dst = static_cast<std::uint8_t>((weighted + 500) / 1000);
  }
}

struct RowCodec {
  short depth;
  ReadRow read;
  WriteRow write;
};

// A new depth needs a row here as well as one in the kFormats table of worlds.cpp; without it both
// copy functions answer false for such a world.
constexpr RowCodec kCodecs[] = {{32, read32, write32}, {16, read16, write16}, {8, read8, write8}};

const RowCodec *codec_of(short depth) {
  for (const RowCodec &codec : kCodecs) {
    if (codec.depth == depth) return &codec;
  }
  return nullptr;
}

// The world's pixel map as it is now; false for a world that is not live.
bool pixmap_of(GWorldPtr world, PixMap &out) {
  std::lock_guard<std::mutex> hold(qd::detail::table_mutex());
  OpaqueGrafPtr *live = qd::detail::world_locked(world);
  if (live == nullptr) return false;
  // Copies the description, not the pixels. The lock is released on return, so a caller that goes
  // on to use baseAddr relies on the world not being disposed of meanwhile.
  out = live->pixmap;
  return true;
}

std::uint8_t *world_row(const PixMap &pm, std::int32_t y) {
  return reinterpret_cast<std::uint8_t *>(pm.baseAddr) +
         std::size_t(y) * std::size_t(qd::detail::row_bytes_of(pm));
}

}  // namespace

namespace qd {

bool surface_of(GWorldPtr world, imaging::Surface &out) {
  PixMap pm;
  // pm is filled in only when the lookup succeeds, so the lookup has to come first in this test.
  if (!pixmap_of(world, pm) || pm.pixelSize != 32) return false;
  return imaging::wrap_surface(out, pm.baseAddr, detail::width_of(pm), detail::height_of(pm),
                               detail::row_bytes_of(pm), imaging::PixelOrder::ARGB);
}

bool copy_to_surface(GWorldPtr world, imaging::Surface &out) {
  PixMap pm;
  if (!pixmap_of(world, pm)) return false;
  const RowCodec *codec = codec_of(pm.pixelSize);
  // Built in a local surface and moved into out after the last row, so that a failure leaves out
  // as it was.
  imaging::Surface copy;
  if (codec == nullptr || !imaging::make_surface(copy, detail::width_of(pm), detail::height_of(pm),
                                                 imaging::PixelOrder::ARGB)) {
    return false;
  }
  for (std::int32_t y = 0; y < copy.height; ++y)
    codec->read(world_row(pm, y), copy.row(y), copy.width);
  out = std::move(copy);
  return true;
}

bool copy_from_surface(const imaging::Surface &pixels, GWorldPtr world) {
  PixMap pm;
  if (!pixmap_of(world, pm) || !imaging::surface_valid(pixels)) return false;
  const RowCodec *codec = codec_of(pm.pixelSize);
  if (codec == nullptr || pixels.order != imaging::PixelOrder::ARGB ||
      pixels.width != detail::width_of(pm) || pixels.height != detail::height_of(pm)) {
    return false;
  }
  // Every check is behind us here, so a refused call has not changed a pixel. Each side steps by
  // its own row bytes, and the padding of the world's rows is left alone.
  for (std::int32_t y = 0; y < pixels.height; ++y) {
    codec->write(pixels.row(y), world_row(pm, y), pixels.width);
  }
  return true;
}

}  // namespace qd
