// The GIF writer: libimagequant picks at most 256 colours from the picture (from an even
// sample of its pixels when it is large), the palette is refined on the whole picture and the
// pixels mapped to it with error diffusion on the imaging pool (gif_remap.hpp), and giflib
// writes one frame. Transparency, when asked for, is one index: pixels under half alpha take
// it, and every other pixel is opaque.
#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/byte_io.hpp"
#include "codecs/gif.hpp"
#include "codecs/gif_remap.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"
#include "imaging/parallel.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "GIF";
// Pixels the palette is chosen from at most: libimagequant's time grows with the colours it
// sees, and a sample this large finds the same palette quality as the whole picture.
constexpr std::size_t kSampleBudget = std::size_t(1) << 17;

struct LiqRelease {
  void operator()(liq_attr *p) const { liq_attr_destroy(p); }
  void operator()(liq_image *p) const { liq_image_destroy(p); }
  void operator()(liq_histogram *p) const { liq_histogram_destroy(p); }
  void operator()(liq_result *p) const { liq_result_destroy(p); }
};

// libimagequant runs its own OpenMP threads, on every processor by default, beside the imaging
// pool; on a busy machine they cost more than they save, and the palette they find may depend
// on their number. While one of these lives, the calling thread's OpenMP work runs on it alone.
class OneLibraryThread {
 public:
  OneLibraryThread() : before_(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OneLibraryThread() { omp_set_num_threads(before_); }
  OneLibraryThread(const OneLibraryThread &) = delete;
  OneLibraryThread &operator=(const OneLibraryThread &) = delete;

 private:
  int before_;
};

// One index byte per pixel, rows packed top to bottom without padding. The colours run parallel to
// the indices and are not yet padded to a table size; `transparent` stays NO_TRANSPARENT_COLOR
// when no palette entry is clear.
struct Indexed {
  std::vector<std::uint8_t> indices;
  std::vector<GifColorType> colours;
  int transparent = NO_TRANSPARENT_COLOR;
};

// The bitmap as straight 8-bit RGBA, with alpha made all-or-nothing (or opaque throughout); in
// the bands of rows the pixels are later mapped in.
std::vector<std::uint8_t> rgba_pixels(const Bitmap &b, bool transparency) {
  const RowLayout rgba{8, ColorModel::RGB, true};
  const std::size_t row_bytes = rgba.row_bytes(b.width);
  std::vector<std::uint8_t> pixels(row_bytes * std::size_t(b.height));
  const std::int32_t band = remap_band_rows(b.width, b.height);
  const std::size_t tasks = std::size_t((b.height + band - 1) / band);
  parallel_for(tasks, [&](std::size_t task) {
    const std::int32_t y0 = std::int32_t(task) * band;
    for (std::int32_t y = y0; y < std::min(b.height, y0 + band); ++y) {
      std::uint8_t *row = pixels.data() + row_bytes * std::size_t(y);
      convert_row(b, y, rgba, row);
      for (std::int32_t x = 0; x < b.width; ++x) {
        std::uint8_t *p = row + x * 4;
        if (!transparency || p[3] >= 128) {
          p[3] = 255;
        } else {
          p[0] = p[1] = p[2] = p[3] = 0;  // one colour for every clear pixel
        }
      }
    }
  });
  return pixels;
}

// One pixel of each step × step square, with the least step that keeps within kSampleBudget;
// where in its square moves from square to square, so that every row and every column of the
// picture has pixels in the sample (a smooth gradient keeps all its steps).
struct Sample {
  std::vector<std::uint8_t> pixels;
  std::int32_t width = 0, height = 0;
};

std::int32_t sample_step(std::int32_t width, std::int32_t height) {
  std::int32_t step = 1;
  auto count = [&](std::int32_t s) {
    return std::size_t((width + s - 1) / s) * std::size_t((height + s - 1) / s);
  };
  while (count(step) > kSampleBudget) ++step;
  return step;
}

Sample sample_pixels(const RgbaPicture &picture, std::int32_t step) {
  Sample s;
  s.width = (picture.width + step - 1) / step;
  s.height = (picture.height + step - 1) / step;
  s.pixels.resize(std::size_t(s.width) * std::size_t(s.height) * 4);
  std::uint8_t *out = s.pixels.data();
  for (std::int32_t j = 0; j < s.height; ++j) {
    for (std::int32_t i = 0; i < s.width; ++i, out += 4) {
      const std::int32_t y = std::min(picture.height - 1, j * step + (i + j) % step);
      const std::int32_t x = std::min(picture.width - 1, i * step + (i + 2 * j) % step);
      std::memcpy(out, picture.pixels + (std::size_t(y) * std::size_t(picture.width) + x) * 4, 4);
    }
  }
  return s;
}

bool any_clear(const std::uint8_t *pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (pixels[i * 4 + 3] == 0) return true;
  }
  return false;
}

// libimagequant's palette for the picture, chosen from a sample of it when it is large. When
// the picture has clear pixels the palette has a clear entry, even if the sample missed them.
bool choose_palette(const RgbaPicture &picture, Palette &palette) {
  std::unique_ptr<liq_attr, LiqRelease> attr(liq_attr_create());
  if (attr == nullptr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) return false;
  const std::int32_t step = sample_step(picture.width, picture.height);
  Sample sample;
  if (step > 1) sample = sample_pixels(picture, step);
  const std::uint8_t *chosen_from = step > 1 ? sample.pixels.data() : picture.pixels;
  const std::int32_t width = step > 1 ? sample.width : picture.width;
  const std::int32_t height = step > 1 ? sample.height : picture.height;
  const OneLibraryThread one_thread;
  std::unique_ptr<liq_image, LiqRelease> image(
      liq_image_create_rgba(attr.get(), chosen_from, width, height, 0));
  std::unique_ptr<liq_histogram, LiqRelease> histogram(liq_histogram_create(attr.get()));
  if (image == nullptr || histogram == nullptr ||
      liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK) {
    return false;
  }
  const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
  if (step > 1 && !any_clear(chosen_from, std::size_t(width) * std::size_t(height)) &&
      any_clear(picture.pixels, pixels) &&
      liq_histogram_add_fixed_color(histogram.get(), liq_color{0, 0, 0, 0}, 0) != LIQ_OK) {
    return false;
  }
  liq_result *made = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &made) != LIQ_OK) return false;
  std::unique_ptr<liq_result, LiqRelease> result(made);
  const liq_palette *chosen = liq_get_palette(result.get());
  for (unsigned i = 0; i < chosen->count; ++i) {
    const liq_color &c = chosen->entries[i];
    if (c.a == 0 && palette.transparent < 0) palette.transparent = int(i);
    palette.colours.push_back({c.r, c.g, c.b});
  }
  return true;
}

bool quantise(const Bitmap &b, bool transparency, Indexed &out, Error *error) {
  try {
    std::vector<std::uint8_t> pixels = rgba_pixels(b, transparency);
    const RgbaPicture picture{pixels.data(), b.width, b.height};
    Palette palette;
    if (b.width < 1 || b.height < 1 || !choose_palette(picture, palette))
      return fail(error, kPrefix, "cannot reduce the colours");
    refine_palette(picture, palette);
    out.indices.resize(pixels.size() / 4);
    remap_picture(picture, palette, out.indices.data());
    for (const std::array<std::uint8_t, 3> &c : palette.colours)
      out.colours.push_back(GifColorType{c[0], c[1], c[2]});
    if (transparency && palette.transparent >= 0) out.transparent = palette.transparent;
    return true;
  } catch (const std::bad_alloc &) {
    return fail(error, kPrefix, "out of memory");
  }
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
