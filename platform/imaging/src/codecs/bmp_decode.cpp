// BMP pixels: uncompressed rows (palette indices of 1 to 8 bits, 24-bit BGR, 16 and 32-bit bit
// fields), RLE (bmp_rle.cpp), or a whole JPEG or PNG stream stored as the pixel data.
#include "codecs/bmp.hpp"
#include "codecs/bmp_pixels.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/limits.hpp"
#include "codecs/png.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "BMP";

// Bytes from one stored row to the next, rounded up to a multiple of 4: 5 pixels of 24 bits are
// 120 bits, (120 + 31) / 32 * 4 = 16 bytes.
std::uint64_t stride_of(const BmpLayout &l) {
  return (std::uint64_t(l.width) * l.bit_count + 31) / 32 * 4;
}

// The last row need not carry its padding.
bool rows_fit(const ByteReader &file, const BmpLayout &l) {
  // For 5 pixels of 24 bits the last row must hold 15 bytes, where the rows before it take 16.
  const std::uint64_t last = (std::uint64_t(l.width) * l.bit_count + 7) / 8;
  return file.has(l.pixel_offset, stride_of(l) * std::uint64_t(l.height - 1) + last);
}

// Indices are packed from the high bits of a byte down. With 2 bits and x = 5 the index starts at
// bit 10, so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
unsigned index_at(const std::uint8_t *src, std::int32_t x, int bits) {
  if (bits == 8) return src[x];
  const std::uint64_t bit = std::uint64_t(x) * bits;
  return (src[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

void decode_row(const std::uint8_t *src, const BmpLayout &l, const Bitmap &b, std::uint8_t *row) {
  for (std::int32_t x = 0; x < l.width; ++x) {
    if (l.encoding == BmpEncoding::Indexed) {
      put_colour(b, row, x, l.colour(index_at(src, x, l.bit_count)));
      continue;
    }
    if (l.encoding == BmpEncoding::Bgr24) {
      const std::uint8_t *p = src + std::size_t(x) * 3;
      // Stored blue first and turned into 0xRRGGBB, the form read_palette gives its entries too.
      put_colour(b, row, x, std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
      continue;
    }
    const std::uint8_t *p = src + std::size_t(x) * (l.bit_count / 8);
    const std::uint32_t pixel =
        l.bit_count == 16 ? std::uint32_t(p[0] | p[1] << 8) : ByteReader(p, 4).u32(0);
    std::uint8_t *out = row + std::size_t(x) * b.samples_per_pixel;
    // Fields 0 to 2 are red, green and blue; extract scales each to 8 bits whatever its width.
    for (int k = 0; k < 3; ++k) out[k] = l.fields[k].extract(pixel);
    if (b.has_alpha) out[3] = l.fields[3].extract(pixel);
  }
}

// Makes no bounds check of its own, so rows_fit must have passed. Rows are taken in file order,
// and row_for picks the bitmap row for each.
void decode_rows(const ByteReader &file, const BmpLayout &l, Bitmap &bitmap) {
  const std::uint64_t stride = stride_of(l);
  for (std::int64_t r = 0; r < l.height; ++r) {
    decode_row(file.at(std::size_t(l.pixel_offset + r * stride)), l, bitmap, row_for(bitmap, l, r));
  }
}

// BI_JPEG and BI_PNG: the pixel data is a whole file of that format; the BMP header keeps only
// its resolution.
bool decode_embedded(const ByteReader &file, const BmpLayout &l, const DecodeOptions &options,
                     Decoded &out, Error *error) {
  // The stream runs to the end of the file unless the header states a smaller, nonzero length:
  // with 946 bytes left, 500 gives 500, while 0 or 5000 gives 946. read_bmp_layout has checked
  // that the offset lies inside the file, so the subtraction cannot wrap.
  std::uint64_t length = file.size() - l.pixel_offset;
  if (l.pixel_bytes != 0 && l.pixel_bytes < length) length = l.pixel_bytes;
  const std::uint8_t *stream = file.at(std::size_t(l.pixel_offset));
  const Format inner = sniff(stream, std::size_t(length));
  // Decoded apart from out, so an embedded stream that fails leaves out untouched.
  Decoded decoded;
  bool ok = false;
  if (inner == Format::JPEG) ok = decode_jpeg(stream, std::size_t(length), options, decoded, error);
  if (inner == Format::PNG) ok = decode_png(stream, std::size_t(length), options, decoded, error);
  if (inner != Format::JPEG && inner != Format::PNG)
    return fail(error, kPrefix, "embedded stream is not JPEG or PNG");
  if (!ok)
    return fail(error, kPrefix, "embedded " + std::string(error != nullptr ? error->message : ""));
  out.orientation = decoded.orientation;
  out.source_width = decoded.source_width;
  out.source_height = decoded.source_height;
  out.pages = std::move(decoded.pages);
  return true;
}

}  // namespace

bool decode_bmp(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options,
                Decoded &out, Error *error) {
  if (fault_fires("imaging.decode.bmp", kPrefix, error)) return false;
  const ByteReader file(bytes, size);
  BmpLayout layout;
  std::string why;
  if (!read_bmp_layout(file, layout, why)) return fail(error, kPrefix, why);
  if (layout.encoding == BmpEncoding::Embedded)
    return decode_embedded(file, layout, options, out, error);
  const bool rle = layout.encoding == BmpEncoding::Rle8 || layout.encoding == BmpEncoding::Rle4;
  // Checked before allocating, so a truncated file costs no pixel memory. Run-length data is
  // exempt, as its length does not follow from the dimensions.
  if (!rle && !rows_fit(file, layout)) return fail(error, kPrefix, "pixel data is truncated");
  Bitmap bitmap;
  const bool alpha = layout.has_alpha();
  // The memory comes zeroed, so a byte that no decoder writes stays 0.
  if (!allocate(bitmap, layout.width, layout.height, 8, alpha ? 4 : 3, alpha, ColorModel::RGB,
                error)) {
    return fail(error, kPrefix, error != nullptr ? error->message : "out of memory");
  }
  if (rle && !decode_bmp_rle(file, layout, bitmap, why)) return fail(error, kPrefix, why);
  if (!rle) decode_rows(file, layout, bitmap);
  bitmap.dpi_x = layout.dpi_x;
  bitmap.dpi_y = layout.dpi_y;
  out.pages.push_back(std::move(bitmap));
  return true;
}

}  // namespace imaging::codec
