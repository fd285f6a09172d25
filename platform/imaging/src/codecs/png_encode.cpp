// The PNG writer. As in the reader, libpng's longjmp lands in a frame that holds only plain
// values; the writer record that owns memory belongs to the caller's frame.
#include <png.h>

#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "codecs/byte_io.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"
#include "codecs/png.hpp"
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
  std::vector<std::uint8_t> row;

  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

void on_error(png_structp png, png_const_charp message) {
  auto *writer = static_cast<PngWriter *>(png_get_error_ptr(png));
  std::snprintf(writer->message, sizeof writer->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto *writer = static_cast<PngWriter *>(png_get_io_ptr(png));
  if (!append_bytes(*writer->out, data, length)) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// PNG keeps 1-bit grey, 8 and 16 bits, grey or RGB, with straight alpha; CMYK becomes RGB.
RowLayout png_layout(const Bitmap &b) {
  RowLayout layout = layout_of(b);
  if (layout.model == ColorModel::CMYK) layout.model = ColorModel::RGB;
  if (layout.bits == 1 && (layout.model != ColorModel::Gray || layout.alpha)) layout.bits = 8;
  return layout;
}

int colour_type(const RowLayout &l) {
  if (l.model == ColorModel::Gray) return l.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
  return l.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

void write_header(PngWriter &w, const Bitmap &b) {
  png_set_IHDR(w.png, w.info, png_uint_32(b.width), png_uint_32(b.height), w.layout.bits,
               colour_type(w.layout), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (std::fabs(b.dpi_x - 72.0) > 1e-6 || std::fabs(b.dpi_y - 72.0) > 1e-6) {
    png_set_pHYs(w.png, w.info, pixels_per_metre_from_dpi(b.dpi_x),
                 pixels_per_metre_from_dpi(b.dpi_y), PNG_RESOLUTION_METER);
  }
  write_png_profile(w.png, w.info, b, w.layout.model);
  png_write_info(w.png, w.info);
  if (w.layout.bits == 16 && std::endian::native == std::endian::little) png_set_swap(w.png);
}

// The frame that catches libpng's longjmp; only libpng jumps, with its message kept.
bool run(PngWriter &w, const Bitmap &b, Error *error) {
  if (setjmp(png_jmpbuf(w.png)) != 0) return fail(error, kPrefix, w.message);
  png_set_write_fn(w.png, &w, on_write, on_flush);
  write_header(w, b);
  for (std::int32_t y = 0; y < b.height; ++y) {
    convert_row(b, y, w.layout, w.row.data());
    png_write_row(w.png, w.row.data());
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

bool encode_png(const Bitmap &bitmap, const EncodeOptions &, EncodedBytes &out, Error *error) {
  PngWriter writer;
  writer.out = &out;
  writer.layout = png_layout(bitmap);
  writer.row.resize(writer.layout.row_bytes(bitmap.width));
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, on_error, on_warning);
  if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return fail(error, kPrefix, "out of memory");
  return run(writer, bitmap, error);
}

}  // namespace imaging::codec
