// libtiff's RGBA reader, for the layouts the direct reader leaves (old-style JPEG, YCbCr
// without JPEG, CIE Lab, LogLuv, 16-bit palettes...). Rows are asked for in the stored order,
// so that orientation is applied in one place for every page.
#include <bit>
#include <cstring>

#include "codecs/limits.hpp"
#include "codecs/tiff_page.hpp"

namespace imaging::codec {

namespace {

struct RgbaImage {
  TIFFRGBAImage image{};
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

// libtiff packs each pixel as A << 24 | B << 16 | G << 8 | R: bytes R, G, B, A in memory on a
// little-endian machine, which is the bitmap's order already.
void to_byte_order(Bitmap &rgba) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < rgba.byte_size(); i += 4) {
      std::uint8_t *p = rgba.pixels.get() + i;
      std::swap(p[0], p[3]);
      std::swap(p[1], p[2]);
    }
  }
}

Result<> drop_alpha(const Bitmap &rgba, LoadBudget &budget, Bitmap &rgb) {
  Result<> made = budget.allocate(rgb, rgba.width, rgba.height, 8, 3, false, ColorModel::RGB);
  if (!made) return made;
  for (std::int32_t y = 0; y < rgba.height; ++y) {
    const std::uint8_t *from = rgba.row(y);
    std::uint8_t *to = rgb.row(y);
    for (std::int32_t x = 0; x < rgba.width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
  }
  budget.release(rgba);
  return {};
}

}  // namespace

Result<> read_tiff_rgba(TIFF *tiff, const TiffPage &page, LoadBudget &budget, Bitmap &out) {
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff, message) == 0) return unsupported(message);
  RgbaImage rgba;
  if (TIFFRGBAImageBegin(&rgba.image, tiff, 1, message) == 0) return unsupported(message);
  rgba.begun = true;
  rgba.image.req_orientation = rgba.image.orientation;  // no flipping: rows as stored
  Bitmap pixels;
  Result<> made = budget.allocate(pixels, std::int32_t(page.width), std::int32_t(page.height), 8, 4,
                                  true, ColorModel::RGB);
  if (!made) return made;
  auto *raster = reinterpret_cast<std::uint32_t *>(pixels.pixels.get());
  if (TIFFRGBAImageGet(&rgba.image, raster, page.width, page.height) == 0) {
    budget.release(pixels);
    return damaged("cannot read the image");
  }
  to_byte_order(pixels);
  if (rgba.image.alpha == 0) return drop_alpha(pixels, budget, out);
  pixels.premultiplied = true;  // libtiff premultiplies unassociated alpha as it reads
  out = std::move(pixels);
  return {};
}

}  // namespace imaging::codec
