// The GIF writer: libimagequant picks at most 256 colours (dithering the rest), and giflib
// writes one frame. Transparency, when asked for, is one index: pixels under half alpha take
// it, and every other pixel is opaque.
#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>

#include "codecs/byte_io.hpp"
#include "codecs/gif.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "GIF";

struct LiqRelease {
  void operator()(liq_attr *p) const { liq_attr_destroy(p); }
  void operator()(liq_image *p) const { liq_image_destroy(p); }
  void operator()(liq_result *p) const { liq_result_destroy(p); }
};

// One index byte per pixel, rows packed top to bottom without padding. The colours run parallel to
// the indices and are not yet padded to a table size; `transparent` stays NO_TRANSPARENT_COLOR
// when no palette entry is clear.
struct Indexed {
  std::vector<std::uint8_t> indices;
  std::vector<GifColorType> colours;
  int transparent = NO_TRANSPARENT_COLOR;
};

// The bitmap as straight 8-bit RGBA, with alpha made all-or-nothing (or opaque throughout).
std::vector<std::uint8_t> rgba_pixels(const Bitmap &b, bool transparency) {
  const RowLayout rgba{8, ColorModel::RGB, true};
  std::vector<std::uint8_t> pixels(rgba.row_bytes(b.width) * std::size_t(b.height));
  for (std::int32_t y = 0; y < b.height; ++y) {
    std::uint8_t *row = pixels.data() + rgba.row_bytes(b.width) * std::size_t(y);
    convert_row(b, y, rgba, row);
    for (std::int32_t x = 0; x < b.width; ++x) {
      std::uint8_t *p = row + x * 4;
      // The cut is at half alpha: 127 becomes fully clear and 128 fully opaque, since a GIF pixel
      // has no state in between.
      if (!transparency || p[3] >= 128) {
        p[3] = 255;
      } else {
        p[0] = p[1] = p[2] = p[3] = 0;  // one colour for every clear pixel
      }
    }
  }
  return pixels;
}

// Builds the palette from the prepared RGBA copy, remaps each pixel to an index, then copies the
// palette out and looks for the clear entry.
bool quantise(const Bitmap &b, bool transparency, Indexed &out, Error *error) {
  std::vector<std::uint8_t> pixels = rgba_pixels(b, transparency);
  std::unique_ptr<liq_attr, LiqRelease> attr(liq_attr_create());
  if (attr == nullptr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
    return fail(error, kPrefix, "out of memory");
  // libimagequant keeps this pointer instead of copying the pixels, so `pixels` must outlive
  // `image`. Declaring it earlier ensures that, as locals are destroyed in reverse order.
  std::unique_ptr<liq_image, LiqRelease> image(
      liq_image_create_rgba(attr.get(), pixels.data(), b.width, b.height, 0));
  liq_result *made = nullptr;
  if (image == nullptr || liq_image_quantize(image.get(), attr.get(), &made) != LIQ_OK) {
    return fail(error, kPrefix, "cannot reduce the colours");
  }
  std::unique_ptr<liq_result, LiqRelease> result(made);
  // Dithering is applied while remapping, so the level has to be set before
  // liq_write_remapped_image.
  liq_set_dithering_level(result.get(), 1.0f);
  out.indices.resize(pixels.size() / 4);
  if (liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()) !=
      LIQ_OK) {
    return fail(error, kPrefix, "cannot reduce the colours");
  }
  // Fetched after remapping because that step may still adjust the palette; an earlier copy could
  // disagree with the indices.
  const liq_palette *palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color &c = palette->entries[i];
    out.colours.push_back(GifColorType{c.r, c.g, c.b});
    // The first entry with alpha 0 becomes the transparent index. An image without clear pixels
    // leaves it unset, and put_frame then writes no graphic control block.
    if (transparency && c.a == 0 && out.transparent == NO_TRANSPARENT_COLOR)
      out.transparent = int(i);
  }
  return true;
}

// giflib takes a count shorter than `length` as a write error, so 0 turns an out-of-memory append
// into a failed call without an exception crossing its C frames.
int write_sink(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<EncodedBytes *>(gif->UserData);
  return append_bytes(*out, data, std::size_t(length)) ? length : 0;
}

// Closes the handle on the early returns; on the normal path encode_gif releases it and closes it
// itself.
struct GifClose {
  void operator()(GifFileType *gif) const {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
};

struct MapRelease {
  void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// GIF colour tables hold a power of two entries, at least 2.
std::unique_ptr<ColorMapObject, MapRelease> colour_map(std::vector<GifColorType> colours) {
  // 5 colours give a table of 8, 256 stay at 256, and 0 or 1 give 2. The black padding lies beyond
  // the quantised palette, so no index refers to it.
  int size = 2;
  while (size < int(colours.size())) size *= 2;
  colours.resize(std::size_t(size), GifColorType{0, 0, 0});
  return std::unique_ptr<ColorMapObject, MapRelease>(GifMakeMapObject(size, colours.data()));
}

// The graphic control block must come before the image descriptor, because it applies to the next
// image. The descriptor carries no colour map, so the frame uses the global one from the screen
// descriptor.
bool put_frame(GifFileType *gif, const Bitmap &b, Indexed &indexed) {
  if (indexed.transparent != NO_TRANSPARENT_COLOR) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, indexed.transparent};
    GifByteType block[4];
    EGifGCBToExtension(&gcb, block);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_ERROR) return false;
  }
  if (EGifPutImageDesc(gif, 0, 0, b.width, b.height, false, nullptr) == GIF_ERROR) return false;
  for (std::int32_t y = 0; y < b.height; ++y) {
    if (EGifPutLine(gif, indexed.indices.data() + std::size_t(y) * b.width, b.width) == GIF_ERROR)
      return false;
  }
  return true;
}

}  // namespace

bool encode_gif(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                Error *error) {
  // GIF stores the screen and frame sizes in 16-bit fields.
  if (bitmap.width > 65535 || bitmap.height > 65535)
    return fail(error, kPrefix, "image too large for GIF");
  Indexed indexed;
  if (!quantise(bitmap, options.gif_transparency, indexed, error)) return false;
  std::unique_ptr<ColorMapObject, MapRelease> map = colour_map(indexed.colours);
  int code = 0;
  std::unique_ptr<GifFileType, GifClose> gif(EGifOpen(&out, write_sink, &code));
  if (gif == nullptr || map == nullptr) return fail(error, kPrefix, "out of memory");
  // Selects GIF89a, the version that defines the graphic control block. It must be set before the
  // screen descriptor, which is written after the version header.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), bitmap.width, bitmap.height, 8, 0, map.get()) == GIF_ERROR ||
      !put_frame(gif.get(), bitmap, indexed)) {
    return fail(error, kPrefix, gif_error_text(gif->Error));
  }
  // EGifCloseFile frees the handle, so ownership is released first to keep the deleter from
  // closing it again. Closing here also lets its result be checked.
  if (EGifCloseFile(gif.release(), &code) == GIF_ERROR)
    return fail(error, kPrefix, gif_error_text(code));
  return true;
}

}  // namespace imaging::codec
