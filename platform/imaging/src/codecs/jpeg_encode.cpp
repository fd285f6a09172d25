// The JPEG writer: 8-bit grey or RGB, with a JFIF density. Output goes through our own
// destination manager into the encoded bytes, so that a failure part way leaves nothing behind
// (the library's memory destination would keep its own buffer).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/byte_io.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/jpeg_errors.hpp"
#include "codecs/jpeg_profile.hpp"
#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "JPEG";

struct VectorDestination {
  jpeg_destination_mgr manager;  // first, so that cinfo->dest is the whole record
  EncodedBytes *out;
  JOCTET buffer[16384];
};

VectorDestination *destination_of(j_compress_ptr cinfo) {
  return reinterpret_cast<VectorDestination *>(cinfo->dest);
}

void start_destination(j_compress_ptr cinfo) {
  VectorDestination *d = destination_of(cinfo);
  d->manager.next_output_byte = d->buffer;
  d->manager.free_in_buffer = sizeof d->buffer;
}

boolean flush_buffer(j_compress_ptr cinfo) {
  VectorDestination *d = destination_of(cinfo);
  if (!append_bytes(*d->out, d->buffer, sizeof d->buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  start_destination(cinfo);
  return TRUE;
}

void finish_destination(j_compress_ptr cinfo) {
  VectorDestination *d = destination_of(cinfo);
  if (!append_bytes(*d->out, d->buffer, sizeof d->buffer - d->manager.free_in_buffer)) {
    ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  }
}

// How the bitmap's rows reach the library. 8-bit RGB rows go in as they are; 8-bit RGBA rows
// too, as libjpeg-turbo's RGBX (the fourth byte ignored), wherever their colour is straight: a
// premultiplied row that is not wholly opaque is undone into `row` first. Everything else is
// converted into `row` in `layout`.
enum class Feed { Convert, RGB, RGBX };

struct JpegWriter {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  VectorDestination destination;
  bool created = false;
  Feed feed = Feed::Convert;
  RowLayout layout;
  std::vector<std::uint8_t> row;

  JpegWriter() { std::memset(&cinfo, 0, sizeof cinfo); }
  ~JpegWriter() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

unsigned density(double dpi) {
  if (!(dpi > 0) || !std::isfinite(dpi)) return 72;
  return unsigned(std::clamp(std::lround(dpi), 1L, 65535L));
}

Feed feed_for(const Bitmap &b) {
  if (b.bits_per_sample != 8 || b.model != ColorModel::RGB) return Feed::Convert;
  if (!b.has_alpha && b.samples_per_pixel == 3) return Feed::RGB;
  if (b.has_alpha && b.samples_per_pixel == 4) return Feed::RGBX;
  return Feed::Convert;
}

bool row_opaque(const std::uint8_t *rgba, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x) {
    if (rgba[std::size_t(x) * 4 + 3] != 255) return false;
  }
  return true;
}

// Row y as the library takes it, converted into w.row where it cannot go as it is.
JSAMPROW row_for(JpegWriter &w, const Bitmap &b, std::int32_t y) {
  std::uint8_t *row = b.row(y);
  if (w.feed == Feed::RGB) return row;
  if (w.feed == Feed::RGBX && (!b.premultiplied || row_opaque(row, b.width))) return row;
  convert_row(b, y, w.layout, w.row.data());
  return w.row.data();
}

void set_parameters(JpegWriter &w, const Bitmap &b, float factor) {
  jpeg_compress_struct &c = w.cinfo;
  c.image_width = JDIMENSION(b.width);
  c.image_height = JDIMENSION(b.height);
  const bool grey = w.layout.model == ColorModel::Gray;
  const bool rgbx = w.feed == Feed::RGBX;
  c.input_components = grey ? 1 : rgbx ? 4 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : rgbx ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, jpeg_quality(factor), TRUE);
  c.optimize_coding = TRUE;
  c.write_JFIF_header = TRUE;
  c.density_unit = 1;  // dots per inch
  c.X_density = UINT16(density(b.dpi_x));
  c.Y_density = UINT16(density(b.dpi_y));
}

// The frame that catches libjpeg's longjmp; only libjpeg jumps, with its message kept.
bool run(JpegWriter &w, const Bitmap &b, float factor, Error *error) {
  w.cinfo.err = install_jpeg_errors(w.errors);
  if (setjmp(w.errors.jump) != 0) return fail(error, kPrefix, w.errors.message);
  jpeg_create_compress(&w.cinfo);
  w.created = true;
  w.cinfo.dest = &w.destination.manager;
  set_parameters(w, b, factor);
  jpeg_start_compress(&w.cinfo, TRUE);
  write_jpeg_profile(w.cinfo, b, w.layout.model);
  for (std::int32_t y = 0; y < b.height; ++y) {
    JSAMPROW row = row_for(w, b, y);
    jpeg_write_scanlines(&w.cinfo, &row, 1);
  }
  jpeg_finish_compress(&w.cinfo);
  return true;
}

}  // namespace

int jpeg_quality(float factor) {
  if (!(factor >= 0.0f)) factor = 0.0f;  // NaN as well
  return std::clamp(int(std::lround(std::min(factor, 1.0f) * 100.0f)), 1, 100);
}

bool encode_jpeg(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                 Error *error) {
  if (bitmap.width > JPEG_MAX_DIMENSION || bitmap.height > JPEG_MAX_DIMENSION) {
    return fail(error, kPrefix, "image too large for JPEG");
  }
  JpegWriter writer;
  writer.destination.out = &out;
  writer.destination.manager.init_destination = start_destination;
  writer.destination.manager.empty_output_buffer = flush_buffer;
  writer.destination.manager.term_destination = finish_destination;
  // Grey stays grey; everything else becomes RGB, and alpha is dropped (kept as the ignored
  // fourth byte of RGBX rows).
  writer.feed = feed_for(bitmap);
  writer.layout =
      RowLayout{8, bitmap.model == ColorModel::Gray ? ColorModel::Gray : ColorModel::RGB,
                writer.feed == Feed::RGBX};
  writer.row.resize(writer.layout.row_bytes(bitmap.width));
  return run(writer, bitmap, options.quality, error);
}

}  // namespace imaging::codec
