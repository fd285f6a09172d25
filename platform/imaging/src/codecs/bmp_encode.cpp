// The BMP writer: 24-bit BGR under a BITMAPINFOHEADER, or, for bitmaps with alpha, 32-bit BGRA
// under a BITMAPV4HEADER whose bit fields name the alpha byte (readers that honour only the
// older headers would take the fourth byte for padding). Rows run bottom up, padded to 4 bytes.
#include "codecs/bmp.hpp"
#include "codecs/byte_io.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "BMP";
constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kBiRgb = 0, kBiBitFields = 3;
constexpr std::uint32_t kSrgb = 0x73524742;  // 'sRGB', the V4 colour space tag

void put_headers(EncodedBytes &out, const Bitmap &b, bool alpha, std::uint32_t stride) {
  const std::uint32_t header = alpha ? kV4Header : kInfoHeader;
  const std::uint32_t data = stride * std::uint32_t(b.height);
  put_u16(out, 'B' | 'M' << 8);
  put_u32(out, kFileHeader + header + data);
  put_u32(out, 0);
  put_u32(out, kFileHeader + header);
  put_u32(out, header);
  put_u32(out, std::uint32_t(b.width));
  put_u32(out, std::uint32_t(b.height));  // positive: bottom-up rows
  put_u16(out, 1);
  put_u16(out, alpha ? 32 : 24);
  put_u32(out, alpha ? kBiBitFields : kBiRgb);
  put_u32(out, data);
  put_u32(out, pixels_per_metre_from_dpi(b.dpi_x));
  put_u32(out, pixels_per_metre_from_dpi(b.dpi_y));
  put_u32(out, 0);  // no palette
  put_u32(out, 0);
  if (!alpha) return;
  for (std::uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
    put_u32(out, mask);
  put_u32(out, kSrgb);
  out.resize(out.size() + 36 + 12);  // colour space end points and gammas: unused for sRGB
}

// One stored row: RGB(A) samples reordered to BGR(A), then zero padding.
void put_row(std::uint8_t *at, const std::uint8_t *rgb, std::int32_t width, int samples) {
  for (std::int32_t x = 0; x < width; ++x, rgb += samples, at += samples) {
    at[0] = rgb[2];
    at[1] = rgb[1];
    at[2] = rgb[0];
    if (samples == 4) at[3] = rgb[3];
  }
}

}  // namespace

bool encode_bmp(const Bitmap &bitmap, const EncodeOptions &, EncodedBytes &out, Error *error) {
  const bool alpha = bitmap.has_alpha;
  const RowLayout layout{8, ColorModel::RGB, alpha};
  const std::uint64_t stride = (layout.row_bytes(bitmap.width) + 3) & ~std::uint64_t(3);
  if (stride * std::uint64_t(bitmap.height) > 0xffff0000u)
    return fail(error, kPrefix, "image too large for BMP");
  std::vector<std::uint8_t> rgb;
  try {
    out.reserve(kFileHeader + kV4Header + stride * std::uint64_t(bitmap.height));
    rgb.resize(layout.row_bytes(bitmap.width));
    put_headers(out, bitmap, alpha, std::uint32_t(stride));
    const std::size_t pixels_at = out.size();
    out.resize(pixels_at + std::size_t(stride) * std::size_t(bitmap.height));
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
      convert_row(bitmap, y, layout, rgb.data());
      put_row(out.data() + pixels_at + std::size_t(bitmap.height - 1 - y) * stride, rgb.data(),
              bitmap.width, layout.samples());
    }
  } catch (const std::bad_alloc &) {
    return fail(error, kPrefix, "out of memory");
  }
  return true;
}

}  // namespace imaging::codec
