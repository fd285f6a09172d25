// Bitmap <-> surface conversions, one row at a time through the row loops.
#include "bitmap_rows.hpp"
#include "errors.hpp"
#include "imaging/raster_convert.hpp"
#include "surface_rows.hpp"

namespace imaging {
namespace {

using raster::fail;

// Counts colour samples only; alpha is added by the caller. A value outside the three models gives
// 0, which bitmap_readable refuses.
int color_samples_of(ColorModel model) {
  switch (model) {
    case ColorModel::Gray:
      return 1;
    case ColorModel::RGB:
      return 3;
    case ColorModel::CMYK:
      return 4;
  }
  return 0;
}

}  // namespace

// The gate for whatever walks bitmap rows here, whether it reads or writes them. The first failed
// check decides the message, and the sample count is settled before the row length that depends on
// it.
bool bitmap_readable(const Bitmap &bitmap, Error *error) {
  if (!dimensions_allowed(bitmap.width, bitmap.height)) return fail(error, "bad bitmap size");
  if (!bitmap.pixels) return fail(error, "bitmap has no pixels");
  int bits = bitmap.bits_per_sample;
  if (bits != 1 && bits != 8 && bits != 16) return fail(error, "unsupported bits per sample");
  int expected = color_samples_of(bitmap.model) + (bitmap.has_alpha ? 1 : 0);
  if (expected == 0 || bitmap.samples_per_pixel != expected) {
    return fail(error, "sample count does not fit the colour model");
  }
  // Worked out in 64 bits, as width times bits times samples can pass 32, and rounded up to whole
  // bytes: a 1-bit gray row of 10 pixels needs (10 + 7) / 8 = 2.
  std::int64_t row_bits = std::int64_t(bitmap.width) * bits * bitmap.samples_per_pixel;
  if (bitmap.bytes_per_row < (row_bits + 7) / 8) return fail(error, "bitmap rows too short");
  return true;
}

// Each refusal comes before the first target row is written, so a false return leaves the target's
// pixels as they were.
bool convert_bitmap(const Bitmap &bitmap, const Surface &target, Error *error) {
  if (!bitmap_readable(bitmap, error)) return false;
  if (!surface_valid(target)) return fail(error, "invalid surface");
  if (target.width != bitmap.width || target.height != bitmap.height) {
    return fail(error, "bitmap and surface sizes differ");
  }
  // Rows that rgb8_rows accepts go straight to the surface, without the reader and its prepare
  // step, which can fail.
  if (raster::rgb8_rows(bitmap)) {
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
      raster::rgb_to_surface_row(bitmap.row(y), bitmap.width, target.order, target.row(y));
    }
    return true;
  }
  raster::BitmapRowReader reader(bitmap);
  if (!reader.prepare()) return fail(error, "out of memory");
  for (std::int32_t y = 0; y < bitmap.height; ++y) {
    raster::rgba_to_surface_row(reader.rgba_row(y), bitmap.width, reader.premultiplied(),
                                target.order, target.row(y));
  }
  return true;
}

// The result is built in a local and moved out at the end, so `out` keeps its old value on
// failure.
bool surface_from_bitmap(const Bitmap &bitmap, PixelOrder order, Surface &out, Error *error) {
  if (!bitmap_readable(bitmap, error)) return false;
  Surface made;
  if (!make_surface(made, bitmap.width, bitmap.height, order, error)) return false;
  if (!convert_bitmap(bitmap, made, error)) return false;
  out = std::move(made);
  return true;
}

// A layout other than RGBA8 gives three samples and no alpha. As above, `out` changes only on
// success.
bool bitmap_from_surface(const Surface &surface, BitmapLayout layout, Bitmap &out, Error *error) {
  if (!surface_valid(surface)) return fail(error, "invalid surface");
  const bool rgba = layout == BitmapLayout::RGBA8;
  Bitmap made;
  if (!allocate(made, surface.width, surface.height, 8, rgba ? 4 : 3, rgba, ColorModel::RGB,
                error) ||
      !convert_surface(surface, made, error)) {
    return false;
  }
  out = std::move(made);
  return true;
}

// Nothing is checked here: the caller must pass a valid surface, a row inside it and room for a
// whole RGBA row.
void premultiplied_rgba_row(const Surface &surface, std::int32_t y, std::uint8_t *out) {
  raster::surface_row_to_premultiplied_rgba(surface.row(y), surface.width, surface.order, out);
}

// The target is a const reference, yet its pixels are overwritten through row(); bitmap_readable
// therefore guards the writes too, against null pixels and short rows.
bool convert_surface(const Surface &surface, const Bitmap &target, Error *error) {
  if (!surface_valid(surface)) return fail(error, "invalid surface");
  if (!bitmap_readable(target, error)) return false;
  // Count and flag must agree: CMYK without alpha also has four samples.
  const bool rgba = target.samples_per_pixel == 4 && target.has_alpha;
  const bool rgb = target.samples_per_pixel == 3 && !target.has_alpha;
  if (target.model != ColorModel::RGB || target.bits_per_sample != 8 || target.premultiplied ||
      !(rgba || rgb)) {
    return fail(error, "target is not 8-bit straight RGB or RGBA");
  }
  if (target.width != surface.width || target.height != surface.height) {
    return fail(error, "bitmap and surface sizes differ");
  }
  for (std::int32_t y = 0; y < surface.height; ++y) {
    if (rgba) {
      raster::surface_row_to_rgba(surface.row(y), surface.width, surface.order, target.row(y));
    } else {
      raster::surface_row_to_rgb(surface.row(y), surface.width, surface.order, target.row(y));
    }
  }
  return true;
}

}  // namespace imaging
