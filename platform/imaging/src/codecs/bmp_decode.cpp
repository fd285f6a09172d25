// BMP pixels: uncompressed rows (palette indices of 1 to 8 bits, 24-bit BGR, 16 and 32-bit bit
// fields), RLE (bmp_rle.cpp), or a whole JPEG or PNG stream stored as the pixel data.
#include "codecs/bmp.hpp"
#include "codecs/bmp_pixels.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/limits.hpp"
#include "codecs/png.hpp"

namespace imaging::codec {

namespace {

// Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
// bytes.
std::uint64_t stride_of(const BmpLayout &l) {
  return (std::uint64_t(l.width) * l.bit_count + 31) / 32 * 4;
}

// The stored rows (the last row need not carry its padding).
Result<const std::uint8_t *> stored_rows(const ByteReader &file, const BmpLayout &l) {
  // For that 5-pixel row this is 15 bytes, so two rows need 16 + 15 = 31. The height is at least 1
  // here, as read_geometry refuses 0.
  const std::uint64_t last = (std::uint64_t(l.width) * l.bit_count + 7) / 8;
  return file.bytes(l.pixel_offset, stride_of(l) * std::uint64_t(l.height - 1) + last,
                    "pixel data");
}

// The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bit is 12, so byte 1 is
// shifted by 8 - 4 - 4 = 0 and its low half is the index. Widths of 1, 2 and 4 divide 8, so an
// index never straddles two bytes.
unsigned index_at(const std::uint8_t *src, std::int32_t x, int bits) {
  if (bits == 8) return src[x];
  const std::uint64_t bit = std::uint64_t(x) * bits;
  return (src[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// One stored row, whose bytes (width × bit count bits) are all inside the checked pixel data.
void decode_row(const std::uint8_t *src, const BmpLayout &l, const Bitmap &b, std::uint8_t *row) {
  for (std::int32_t x = 0; x < l.width; ++x) {
    if (l.encoding == BmpEncoding::Indexed) {
      put_colour(b, row, x, l.colour(index_at(src, x, l.bit_count)));
      continue;
    }
    if (l.encoding == BmpEncoding::Bgr24) {
      const std::uint8_t *p = src + std::size_t(x) * 3;
      // Stored as B, G, R; packed as 0xRRGGBB, the form read_palette gives its entries.
      put_colour(b, row, x, std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
      continue;
    }
    // Only 16 and 32-bit pixels get here, assembled low byte first so that the header's masks
    // apply.
    const std::uint8_t *p = src + std::size_t(x) * (l.bit_count / 8);
    std::uint32_t pixel = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    if (l.bit_count == 32) pixel |= std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    std::uint8_t *out = row + std::size_t(x) * b.samples_per_pixel;
    // Each field is scaled to 0..255 whatever its width: a 5-bit 16 becomes (16 × 255 + 15) / 31 =
    // 132.
    for (int k = 0; k < 3; ++k) out[k] = l.fields[k].extract(pixel);
    if (b.has_alpha) out[3] = l.fields[3].extract(pixel);
  }
}

void decode_rows(const std::uint8_t *rows, const BmpLayout &l, Bitmap &bitmap) {
  const std::uint64_t stride = stride_of(l);
  for (std::int64_t r = 0; r < l.height; ++r) {
    decode_row(rows + r * stride, l, bitmap, row_for(bitmap, l, r));
  }
}

// BI_JPEG and BI_PNG: the pixel data is a whole file of that format; the BMP header keeps only
// its resolution.
Result<> decode_embedded(const ByteReader &file, const BmpLayout &l, DecodeJob &job, Decoded &out) {
  // Cannot wrap: read_bmp_layout has checked that the offset lies inside the file. A declared size
  // of 0, or one past the end, means the rest of the file.
  std::uint64_t length = file.size() - l.pixel_offset;
  if (l.pixel_bytes != 0 && l.pixel_bytes < length) length = l.pixel_bytes;
  Result<const std::uint8_t *> stream = file.bytes(l.pixel_offset, length, "embedded stream");
  if (!stream) return stream.error();
  // The stream's own signature picks the decoder, not the header's compression code.
  const Format inner = sniff(*stream, std::size_t(length));
  if (inner != Format::JPEG && inner != Format::PNG)
    return damaged("embedded stream is not JPEG or PNG");
  // Decoded aside, so a failing inner stream leaves `out` untouched.
  Decoded decoded;
  Result<> r = inner == Format::JPEG ? decode_jpeg(*stream, std::size_t(length), job, decoded)
                                     : decode_png(*stream, std::size_t(length), job, decoded);
  if (!r) {
    Error e = std::move(r).error();
    e.message = "embedded " + std::string(format_name(inner)) + ": " + e.message;
    return e;
  }
  out.orientation = decoded.orientation;
  out.source_width = decoded.source_width;
  out.source_height = decoded.source_height;
  out.pages = std::move(decoded.pages);
  return {};
}

}  // namespace

Result<> decode_bmp(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.bmp"); !r) return r;
  const ByteReader file(bytes, size);
  Result<BmpLayout> read = read_bmp_layout(file);
  if (!read) return read.error();
  const BmpLayout &layout = *read;
  if (layout.encoding == BmpEncoding::Embedded) return decode_embedded(file, layout, job, out);
  const bool rle = layout.encoding == BmpEncoding::Rle8 || layout.encoding == BmpEncoding::Rle4;
  // RLE data has no fixed row length, so it gets a null placeholder and decode_bmp_rle reads the
  // file itself. Plain rows are checked before the bitmap is allocated, so a file cut short fails
  // without claiming pixel memory.
  Result<const std::uint8_t *> rows =
      rle ? Result<const std::uint8_t *>(nullptr) : stored_rows(file, layout);
  if (!rows) return rows.error();
  Bitmap bitmap;
  const bool alpha = layout.has_alpha();
  Result<> made = job.budget.allocate(bitmap, layout.width, layout.height, 8, alpha ? 4 : 3, alpha,
                                      ColorModel::RGB);
  if (!made) return made;
  if (rle) {
    if (Result<> r = decode_bmp_rle(file, layout, bitmap); !r) return r;
  } else {
    decode_rows(*rows, layout, bitmap);
  }
  bitmap.dpi_x = layout.dpi_x;
  bitmap.dpi_y = layout.dpi_y;
  // Added last, so a failed RLE decode leaves no partial page behind.
  out.pages.push_back(std::move(bitmap));
  return {};
}

}  // namespace imaging::codec
