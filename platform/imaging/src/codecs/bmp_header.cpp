// BMP headers: the 14-byte file header, then an information header whose size names its kind
// (12: OS/2 1.x; 16 or 64: OS/2 2.x; 40, 52, 56: Windows; 108: V4; 124: V5). Every field is
// read through the checked reader, so a header, mask or palette that the file cuts short is an
// error, never a read past its end.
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

struct Header {
  std::uint32_t size = 0;
  bool os2 = false;   // OS/2 1.x or 2.x
  bool core = false;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
  std::int64_t width = 0, height = 0;
  int bit_count = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t image_size = 0;
  std::uint32_t colours_used = 0;
  std::uint32_t ppm_x = 0, ppm_y = 0;
};

constexpr std::uint32_t kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};

bool known_header_size(std::uint32_t size) {
  return std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), size) !=
         std::end(kHeaderSizes);
}

// Reads one field of the information header into `into`; the header reader (of the header's
// own bytes only) fails on fields the header is too short to hold.
template <typename T, typename Field>
Result<> field(const ByteReader &header, std::size_t at,
               Field (ByteReader::*read)(std::uint64_t, const char *) const, T &into) {
  auto v = (header.*read)(at, "header");
  if (!v) return v.error();
  into = T(*v);
  return {};
}

Result<> read_windows_fields(const ByteReader &info, Header &h) {
  Result<> r = field(info, 4, &ByteReader::i32, h.width);
  if (r) r = field(info, 8, &ByteReader::i32, h.height);
  if (r) r = field(info, 14, &ByteReader::u16, h.bit_count);
  if (!r || h.size < 40) return r;
  if (r) r = field(info, 16, &ByteReader::u32, h.compression);
  if (r) r = field(info, 20, &ByteReader::u32, h.image_size);
  if (r) r = field(info, 24, &ByteReader::u32, h.ppm_x);
  if (r) r = field(info, 28, &ByteReader::u32, h.ppm_y);
  if (r) r = field(info, 32, &ByteReader::u32, h.colours_used);
  return r;
}

Result<Header> read_header(const ByteReader &f) {
  Header h;
  if (!f.has(0, kFileHeader)) return truncated("file header");
  Result<std::uint32_t> size = f.u32(kFileHeader, "header");
  if (!size) return size.error();
  h.size = *size;
  if (!known_header_size(h.size))
    return unsupported("unsupported header size " + std::to_string(h.size));
  Result<const std::uint8_t *> bytes = f.bytes(kFileHeader, h.size, "header");
  if (!bytes) return bytes.error();
  const ByteReader info(*bytes, h.size);
  h.os2 = h.size == 12 || h.size == 16 || h.size == 64;
  h.core = h.size == 12;
  if (h.core) {
    Result<> r = field(info, 4, &ByteReader::u16, h.width);
    if (r) r = field(info, 6, &ByteReader::u16, h.height);
    if (r) r = field(info, 10, &ByteReader::u16, h.bit_count);
    if (!r) return r.error();
    return h;
  }
  if (Result<> r = read_windows_fields(info, h); !r) return r.error();
  return h;
}

Result<BmpEncoding> encoding_for(const Header &h) {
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
  return unsupported("unsupported compression " + std::to_string(h.compression));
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

Result<> make_field(std::uint32_t mask, BmpField &field) {
  field = BmpField{};
  if (mask == 0) return {};
  field.mask = mask;
  field.shift = std::countr_zero(mask);
  field.bits = std::popcount(mask);
  if ((mask >> field.shift) != (field.bits == 32 ? 0xffffffffu : (1u << field.bits) - 1)) {
    return damaged("bit field mask is not contiguous");
  }
  return {};
}

// How many of the masks (red, green, blue, alpha) a header of this size holds after its first
// 40 bytes: 52 holds the colour masks, 56 and longer the alpha mask too.
int masks_inside(const Header &h) { return h.size >= 56 ? 4 : h.size >= 52 ? 3 : 0; }

// Where the masks are and what they are; BI_RGB uses the fixed 5-5-5 and 8-8-8 layouts without
// alpha. Masks the header does not hold follow it (three, or four for BI_ALPHABITFIELDS);
// `cursor` moves past them.
Result<> read_fields(const ByteReader &f, const Header &h, BmpLayout &l, std::uint64_t &cursor) {
  std::uint32_t masks[4] = {0x7c00, 0x03e0, 0x001f, 0};
  if (h.bit_count == 32) masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    const int stored = h.compression == kAlphaBitFields ? 4 : 3;
    const int inside = masks_inside(h);
    for (int k = 0; k < 4; ++k) {
      masks[k] = 0;
      std::uint64_t at = kFileHeader + 40 + std::uint64_t(k) * 4;
      if (k >= inside) {
        if (k >= stored) continue;
        at = cursor;
        cursor += 4;
      }
      Result<std::uint32_t> mask = f.u32(at, "bit field mask");
      if (!mask) return mask.error();
      masks[k] = *mask;
    }
  }
  for (int k = 0; k < 4; ++k) {
    if (Result<> r = make_field(masks[k], l.fields[k]); !r) return r;
  }
  return {};
}

Result<> read_palette(const ByteReader &f, const Header &h, std::uint64_t at, BmpLayout &l) {
  const std::uint32_t most = 1u << h.bit_count;
  std::uint64_t count = h.colours_used != 0 ? h.colours_used : most;
  if (count > most) return damaged("palette larger than the bit depth allows");
  const unsigned entry = h.core ? 3 : 4;
  // Some writers store fewer entries than they declare; the pixel data marks the end.
  count = std::min<std::uint64_t>(count, (l.pixel_offset - at) / entry);
  Result<const std::uint8_t *> stored = f.bytes(at, count * entry, "palette");
  if (!stored) return stored.error();
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint8_t *p = *stored + k * entry;
    l.palette[k] = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
  l.palette_size = int(count);
  return {};
}

Result<> read_geometry(const Header &h, BmpLayout &l) {
  if (h.width < 1 || h.height == 0) return damaged("bad image dimensions");
  l.top_down = h.height < 0;
  const std::int64_t height = h.height < 0 ? -h.height : h.height;
  if (Result<> size = check_dimensions(h.width, height); !size) return size;
  l.width = std::int32_t(h.width);
  l.height = std::int32_t(height);
  l.bit_count = h.bit_count;
  l.dpi_x = dpi_from_pixels_per_metre(h.ppm_x);
  l.dpi_y = dpi_from_pixels_per_metre(h.ppm_y);
  return {};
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

Result<BmpLayout> read_bmp_layout(const ByteReader &f) {
  Result<Header> header = read_header(f);
  if (!header) return header.error();
  const Header &h = *header;
  BmpLayout l;
  if (Result<> r = read_geometry(h, l); !r) return r.error();
  Result<BmpEncoding> encoding = encoding_for(h);
  if (!encoding) return encoding.error();
  l.encoding = *encoding;
  if (!valid_bit_count(h, l.encoding))
    return damaged("bad bit count " + std::to_string(h.bit_count));
  Result<std::uint32_t> offset = f.u32(10, "file header");
  if (!offset) return offset.error();
  l.pixel_offset = *offset;
  std::uint64_t cursor = kFileHeader + h.size;
  if (l.pixel_offset < cursor || !f.has(l.pixel_offset, 1)) return damaged("bad pixel data offset");
  if (l.encoding == BmpEncoding::Embedded) {
    l.pixel_bytes = h.image_size;
    return l;
  }
  if (l.encoding == BmpEncoding::BitFields) {
    if (Result<> r = read_fields(f, h, l, cursor); !r) return r.error();
  }
  if (h.bit_count <= 8) {
    if (Result<> r = read_palette(f, h, cursor, l); !r) return r.error();
  }
  return l;
}

}  // namespace imaging::codec
