// The PNG writer. libpng writes the signature and the chunks before the image data; the image
// data (see png_idat.hpp) and IEND are written here. As in the reader, libpng's longjmp lands
// in a frame that holds only plain values; the writer record that owns memory belongs to the
// caller's frame.
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "codecs/byte_io.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"
#include "codecs/png.hpp"
#include "codecs/png_filter.hpp"
#include "codecs/png_idat.hpp"
#include "codecs/png_profile.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "PNG";

struct PngWriter {
  EncodedBytes *out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  RowLayout layout;

  // Also covers the case where the png struct was made but the info struct was not.
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

// Must not return to libpng, so it ends in the jump to run's setjmp. The text is copied first, cut
// to 199 characters and a terminator if longer.
void on_error(png_structp png, png_const_charp message) {
  auto *writer = static_cast<PngWriter *>(png_get_error_ptr(png));
  std::snprintf(writer->message, sizeof writer->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// A failed append becomes a libpng error, which leaves through on_error instead of returning here.
void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto *writer = static_cast<PngWriter *>(png_get_io_ptr(png));
  if (!append_bytes(*writer->out, data, length)) png_error(png, "out of memory");
}

// Has nothing to do for memory output, but must exist: given a null flush function, libpng falls
// back to its own, which takes the io pointer for a FILE.
void on_flush(png_structp) {}

// PNG keeps 1-bit grey, 8 and 16 bits, grey or RGB, with straight alpha; CMYK becomes RGB.
RowLayout png_layout(const Bitmap &b) {
  RowLayout layout = layout_of(b);
  if (layout.model == ColorModel::CMYK) layout.model = ColorModel::RGB;
  // PNG has no 1-bit RGB and no 1-bit grey with alpha, so both widen to 8 bits. 1-bit CMYK,
  // already turned into RGB above, widens too.
  if (layout.bits == 1 && (layout.model != ColorModel::Gray || layout.alpha)) layout.bits = 8;
  return layout;
}

int colour_type(const RowLayout &l) {
  if (l.model == ColorModel::Gray) return l.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
  return l.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

// The chunks before the image data. The frame that catches libpng's longjmp; only libpng
// jumps, with its message kept.
bool write_header(PngWriter &w, const Bitmap &b, Error *error) {
  if (setjmp(png_jmpbuf(w.png)) != 0) return fail(error, kPrefix, w.message);
  png_set_write_fn(w.png, &w, on_write, on_flush);
  png_set_IHDR(w.png, w.info, png_uint_32(b.width), png_uint_32(b.height), w.layout.bits,
               colour_type(w.layout), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (std::fabs(b.dpi_x - 72.0) > 1e-6 || std::fabs(b.dpi_y - 72.0) > 1e-6) {
    png_set_pHYs(w.png, w.info, pixels_per_metre_from_dpi(b.dpi_x),
                 pixels_per_metre_from_dpi(b.dpi_y), PNG_RESOLUTION_METER);
  }
  write_png_profile(w.png, w.info, b, w.layout.model);
  png_write_info(w.png, w.info);
  return true;
}

// The bitmap's rows in the PNG layout, 16-bit samples big-endian.
PngRows rows_of(const Bitmap &b, const RowLayout &layout) {
  PngRows rows;
  rows.height = b.height;
  rows.row_bytes = layout.row_bytes(b.width);
  rows.pixel_bytes = std::max<std::size_t>(1, std::size_t(layout.bits * layout.samples()) / 8);
  rows.filters =
      png_filters_for(layout.bits, std::size_t(b.width) * std::size_t(layout.samples()), b.height);
  rows.fill = [&b, layout, n = rows.row_bytes](std::int64_t y, std::uint8_t *row) {
    convert_row(b, std::int32_t(y), layout, row);
    if (layout.bits == 16 && std::endian::native == std::endian::little) {
      for (std::size_t i = 0; i + 1 < n; i += 2) std::swap(row[i], row[i + 1]);
    }
  };
  return rows;
}

bool write_end(EncodedBytes &out) {
  static constexpr std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  return append_bytes(out, kEnd, sizeof kEnd);
}

}  // namespace

bool encode_png(const Bitmap &bitmap, const EncodeOptions &, EncodedBytes &out, Error *error) {
  {
    PngWriter writer;
    writer.out = &out;
    writer.layout = png_layout(bitmap);
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, on_error, on_warning);
    if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
    if (writer.info == nullptr) return fail(error, kPrefix, "out of memory");
    if (!write_header(writer, bitmap, error)) return false;
  }
  if (!append_png_idat(rows_of(bitmap, png_layout(bitmap)), out) || !write_end(out))
    return fail(error, kPrefix, "out of memory");
  return true;
}

}  // namespace imaging::codec
