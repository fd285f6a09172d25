// BMP headers: the 14-byte file header, then an information header whose size names its kind
// (12: OS/2 1.x; 16 or 64: OS/2 2.x; 40, 52, 56: Windows; 108: V4; 124: V5). Every offset and
// count is checked against the file before anything is read through it.
#include <algorithm>
#include <bit>

#include "codecs/bmp_layout.hpp"
#include "codecs/limits.hpp"

namespace imaging::codec {

namespace {

constexpr std::size_t kFileHeader = 14;
// Compression codes of the Windows headers; OS/2 2.x reuses 3 and 4 for Huffman and RLE24.
enum : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6
};

// The header's values as stored, before any range check. The defaults stand in for what shorter
// headers lack: a 12 or 16-byte one gives uncompressed pixels, no stated palette size and no
// resolution.
struct Header {
  std::uint32_t size = 0;
  bool os2 = false;   // OS/2 1.x or 2.x
  bool core = false;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
  // 64 bits wide so that negating the lowest 32-bit height, -2147483648, does not overflow.
  std::int64_t width = 0, height = 0;
  int bit_count = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t ppm_x = 0, ppm_y = 0;
};

constexpr std::uint32_t kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};

bool known_header_size(std::uint32_t size) {
  return std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), size) !=
         std::end(kHeaderSizes);
}

bool read_header(const ByteReader &f, Header &h, std::string &why) {
  if (!f.has(0, kFileHeader + 4)) return refuse(why, "file too short");
  h.size = f.u32(kFileHeader);
  if (!known_header_size(h.size))
    return refuse(why, "unsupported header size " + std::to_string(h.size));
  if (!f.has(kFileHeader, h.size)) return refuse(why, "header is truncated");
  const std::size_t i = kFileHeader;
  h.os2 = h.size == 12 || h.size == 16 || h.size == 64;
  h.core = h.size == 12;
  // Width and height are unsigned 16-bit here, so such a file cannot ask for top-down rows through
  // a negative height.
  if (h.core) {
    h.width = f.u16(i + 4);
    h.height = f.u16(i + 6);
    h.bit_count = f.u16(i + 10);
    return true;
  }
  h.width = f.i32(i + 4);
  h.height = f.i32(i + 8);
  h.bit_count = f.u16(i + 14);
  // A 16-byte header ends with the bit count, at 14 and 15; reading on would take the bytes after
  // it for header fields.
  if (h.size >= 40) {
    h.compression = f.u32(i + 16);
    h.ppm_x = f.u32(i + 24);
    h.ppm_y = f.u32(i + 28);
    h.colours_used = f.u32(i + 32);
  }
  return true;
}

// Failure shows only in why, since the Embedded returned with it is also a valid answer; the
// caller must pass why empty and test it before using the result.
BmpEncoding encoding_for(const Header &h, std::string &why) {
  const bool windows = !h.os2;
  switch (h.compression) {
    case kRgb:
      if (h.bit_count == 24) return BmpEncoding::Bgr24;
      return h.bit_count <= 8 ? BmpEncoding::Indexed : BmpEncoding::BitFields;
    case kRle8:
      return BmpEncoding::Rle8;
    case kRle4:
      return BmpEncoding::Rle4;
    case kBitFields:
    case kAlphaBitFields:
      if (windows) return BmpEncoding::BitFields;
      break;
    case kJpeg:
    case kPng:
      if (windows) return BmpEncoding::Embedded;
      break;
  }
  why = "unsupported compression " + std::to_string(h.compression);
  return BmpEncoding::Embedded;
}

bool valid_bit_count(const Header &h, BmpEncoding e) {
  switch (e) {
    case BmpEncoding::Indexed:
      return h.bit_count == 1 || h.bit_count == 2 || h.bit_count == 4 || h.bit_count == 8;
    case BmpEncoding::BitFields:
      return h.bit_count == 16 || h.bit_count == 32;
    case BmpEncoding::Rle8:
      return h.bit_count == 8;
    case BmpEncoding::Rle4:
      return h.bit_count == 4;
    case BmpEncoding::Bgr24:
      return h.bit_count == 24;
    case BmpEncoding::Embedded:
      return true;
  }
  return false;
}

// Splits a mask into shift and width: 0x03e0 has 5 trailing zeros and 5 set bits, and 0x03e0 >> 5
// = 31 = (1 << 5) - 1, so its bits are adjacent. A mask of 0 is accepted as an absent channel.
bool make_field(std::uint32_t mask, BmpField &field, std::string &why) {
  field = BmpField{};
  if (mask == 0) return true;
  field.mask = mask;
  field.shift = std::countr_zero(mask);
  field.bits = std::popcount(mask);
  // A full 32-bit mask is compared apart because shifting a 32-bit 1 by 32 is undefined.
  if ((mask >> field.shift) != (field.bits == 32 ? 0xffffffffu : (1u << field.bits) - 1)) {
    return refuse(why, "bit field mask is not contiguous");
  }
  return true;
}

// Where the masks are (after a 40-byte header, or inside a longer one) and what they are;
// BI_RGB uses the fixed 5-5-5 and 8-8-8 layouts without alpha. Moves `cursor` past masks
// stored after the header.
bool read_fields(const ByteReader &f, const Header &h, BmpLayout &l, std::uint64_t &cursor,
                 std::string &why) {
  std::uint32_t masks[4] = {0x7c00, 0x03e0, 0x001f, 0};
  if (h.bit_count == 32) masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    const int stored = h.compression == kAlphaBitFields ? 4 : 3;
    std::uint64_t at = kFileHeader + 40;
    // After a 40-byte header the masks are extra bytes, so cursor moves past them; longer headers
    // hold them from offset 40 and cursor stays.
    if (h.size == 40) {
      if (!f.has(cursor, stored * 4u)) return refuse(why, "bit field masks are truncated");
      at = cursor;
      cursor += stored * 4u;
    }
    for (int k = 0; k < 4; ++k) {
      // From 56 bytes on the header has room for an alpha mask, which is read even when the
      // compression code promises three.
      const bool present = k < stored || (h.size >= 56 && k == 3);
      masks[k] = present ? f.u32(std::size_t(at + k * 4u)) : 0;
    }
  }
  for (int k = 0; k < 4; ++k) {
    if (!make_field(masks[k], l.fields[k], why)) return false;
  }
  return true;
}

// Needs l.pixel_offset to be no less than at, or the unsigned subtraction below would wrap;
// read_bmp_layout checks this first. With 8 bits, no stated count, at = 54 and pixels at 118, 256
// entries are cut to (118 - 54) / 4 = 16.
bool read_palette(const ByteReader &f, const Header &h, std::uint64_t at, BmpLayout &l,
                  std::string &why) {
  const std::uint32_t most = 1u << h.bit_count;
  std::uint64_t count = h.colours_used != 0 ? h.colours_used : most;
  if (count > most) return refuse(why, "palette larger than the bit depth allows");
  const unsigned entry = h.core ? 3 : 4;
  // Some writers store fewer entries than they declare; the pixel data marks the end.
  count = std::min<std::uint64_t>(count, (l.pixel_offset - at) / entry);
  if (!f.has(at, count * entry)) return refuse(why, "palette is truncated");
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::size_t p = std::size_t(at + k * entry);
    l.palette[k] = std::uint32_t(f.u8(p + 2)) << 16 | std::uint32_t(f.u8(p + 1)) << 8 | f.u8(p);
  }
  l.palette_size = int(count);
  return true;
}

bool read_geometry(const Header &h, BmpLayout &l, std::string &why) {
  if (h.width < 1 || h.height == 0) return refuse(why, "bad image dimensions");
  // The sign of the height gives only the row order: -100 means 100 rows, top row first.
  l.top_down = h.height < 0;
  const std::int64_t height = h.height < 0 ? -h.height : h.height;
  if (!dimensions_allowed(h.width, height)) {
    return refuse(
        why, "image too large (" + std::to_string(h.width) + "x" + std::to_string(height) + ")");
  }
  l.width = std::int32_t(h.width);
  l.height = std::int32_t(height);
  l.bit_count = h.bit_count;
  l.dpi_x = dpi_from_pixels_per_metre(h.ppm_x);
  l.dpi_y = dpi_from_pixels_per_metre(h.ppm_y);
  return true;
}

}  // namespace

// Scales to 0..255, rounded to nearest: for 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132 and 31
// becomes 255. The 64-bit arithmetic keeps a 32-bit field from overflowing, and the early return
// keeps an absent field from dividing by zero.
std::uint8_t BmpField::extract(std::uint32_t pixel) const {
  if (bits == 0) return 0;
  const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
  const std::uint64_t value = (pixel & mask) >> shift;
  return std::uint8_t((value * 255 + max / 2) / max);
}

bool read_bmp_layout(const ByteReader &f, BmpLayout &l, std::string &why) {
  Header h;
  if (!read_header(f, h, why) || !read_geometry(h, l, why)) return false;
  why.clear();
  l.encoding = encoding_for(h, why);
  if (!why.empty()) return false;
  if (!valid_bit_count(h, l.encoding))
    return refuse(why, "bad bit count " + std::to_string(h.bit_count));
  l.pixel_offset = f.u32(10);
  // First byte after the header. Pixels may not start before it, and at least one byte must lie at
  // their offset; read_palette and decode_embedded rely on this when they subtract offsets.
  std::uint64_t cursor = kFileHeader + h.size;
  if (l.pixel_offset < cursor || !f.has(l.pixel_offset, 1))
    return refuse(why, "bad pixel data offset");
  if (l.encoding == BmpEncoding::Embedded) {
    l.pixel_bytes = h.size >= 40 ? f.u32(kFileHeader + 20) : 0;
    return true;
  }
  if (l.encoding == BmpEncoding::BitFields && !read_fields(f, h, l, cursor, why)) return false;
  // Covers the RLE encodings too, since they use 8 or 4 bits. BitFields has 16 or 32, so cursor
  // still stands right after the header here.
  if (h.bit_count <= 8 && !read_palette(f, h, cursor, l, why)) return false;
  return true;
}

}  // namespace imaging::codec
