// draw and fill_rect: the checks, then a placement, a layer and the compositor.
#include <cmath>
#include <cstring>

#include "bitmap_layer.hpp"
#include "blend_rows.hpp"
#include "color_layer.hpp"
#include "compositor.hpp"
#include "filtered_layer.hpp"
#include "geometry.hpp"
#include "imaging/raster_convert.hpp"
#include "imaging/raster_draw.hpp"
#include "pixel_math.hpp"
#include "pixman_layer.hpp"
#include "solid_layer.hpp"

namespace imaging {
namespace {

using raster::AxisMap;
using raster::Placement;

bool operation_known(int operation) {
  return operation >= composite::Clear && operation <= composite::PlusLighter;
}

double unit(double v) { return std::fmin(std::fmax(v, 0.0), 1.0); }

int fraction8(double fraction) {
  return raster::clamp_to_int(std::lround(unit(fraction) * 255.0), 0, 255);
}

// The bytes a surface's pixels span, from its first pixel to the end of its last row's pixels.
const std::uint8_t *pixels_end(const Surface &s) {
  return s.row(s.height - 1) + std::size_t(s.width) * 4;
}

bool memory_overlaps(const Surface &a, const Surface &b) {
  return a.data < pixels_end(b) && b.data < pixels_end(a);
}

bool memory_overlaps(const Bitmap &a, const Surface &b) {
  const std::uint8_t *a_begin = a.pixels.get();
  return a_begin < pixels_end(b) && b.data < a_begin + a.byte_size();
}

// A private copy of the source pixels the draw reads, so that drawing a surface into itself
// reads the pixels as they were. The maps then count from the copy's origin.
bool copy_source(const Surface &source, Placement &placed, Surface &out) {
  AxisMap &x = placed.x, &y = placed.y;
  if (!make_surface(out, x.pixels(), y.pixels(), source.order)) return false;
  raster::copy_rows({source.pixel(x.pixel_begin, y.pixel_begin), source.row_bytes},
                    {out.data, out.row_bytes}, x.pixels(), y.pixels());
  x.pixel_end -= x.pixel_begin;
  x.pixel_begin = 0;
  y.pixel_end -= y.pixel_begin;
  y.pixel_begin = 0;
  return true;
}

raster::Kernel kernel_for(int interpolation) {
  if (interpolation == interpolation::None) return raster::Kernel::Nearest;
  if (interpolation == interpolation::Default || interpolation == interpolation::Low) {
    return raster::Kernel::Bilinear;
  }
  return raster::Kernel::Lanczos3;
}

// `profile`, when given, is the source's: its pixels are converted into sRGB as they are put
// down (after any resampling).
bool composite_layer(const Surface &destination, const raster::PixelRun &columns,
                     const raster::PixelRun &rows, int operation, raster::Layer &layer,
                     const ColorProfile *profile = nullptr) {
  raster::Compositor compositor(destination, columns, rows, operation);
  if (profile != nullptr) {
    raster::ColorLayer converted(layer, *profile);
    if (!converted.prepare(destination.order) || !compositor.prepare()) return false;
    compositor.run(converted);
    return true;
  }
  if (!layer.prepare(destination.order) || !compositor.prepare()) return false;
  compositor.run(layer);
  return true;
}

// The layer for the interpolation: pixman's where its fixed point holds, else the filter.
bool draw_placed(const Surface &from, const Surface &destination, const Placement &placed,
                 const DrawParams &params, const ColorProfile *profile) {
  const int fraction = fraction8(params.fraction);
  const raster::Kernel kernel = kernel_for(params.interpolation);
  const std::int32_t w = placed.columns.length(), h = placed.rows.length();
  if (kernel != raster::Kernel::Lanczos3 && raster::PixmanLayer::fits(placed.x, placed.y, w, h)) {
    raster::PixmanLayer layer(
        from, placed.x, placed.y,
        kernel == raster::Kernel::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
        fraction);
    return composite_layer(destination, placed.columns, placed.rows, params.operation, layer,
                           profile);
  }
  raster::FilteredLayer layer(from, placed.x, placed.y, w, h, kernel, fraction);
  return composite_layer(destination, placed.columns, placed.rows, params.operation, layer,
                         profile);
}

// The draw of a bitmap from its own rows, band by band, when it moves whole pixels at full
// opacity (no filter or fraction then sees the pixels, so the layer needs only their values).
// False when this road does not apply (also when the bitmap's memory is the destination's, as
// rows read late would already be drawn over); `done` is then left alone.
bool draw_in_place(const Bitmap &source, const Surface &destination, const DrawParams &params,
                   bool &done) {
  if (kernel_for(params.interpolation) == raster::Kernel::Lanczos3 ||
      fraction8(params.fraction) != 255 || !draw_params_usable(params) ||
      !surface_valid(destination) || !bitmap_readable(source) ||
      memory_overlaps(source, destination)) {
    return false;
  }
  Placement placed;
  if (!raster::place_draw(params.destination, params.source, params.flip_source, source.width,
                          source.height, destination.width, destination.height, placed)) {
    done = true;  // nothing of the source lands on the destination
    return true;
  }
  std::int32_t shift_x, shift_y;
  if (!raster::PixmanLayer::copies_pixels(placed.x, placed.y, shift_x, shift_y)) return false;
  raster::BitmapLayer layer(source, placed.x, placed.y, shift_x, shift_y);
  done = composite_layer(destination, placed.columns, placed.rows, params.operation, layer,
                         source.profile.get());
  return true;
}

std::uint8_t byte_of(double v) {
  return std::uint8_t(raster::clamp_to_int(std::lround(v * 255.0), 0, 255));
}

bool draw_surface(const Surface &source, const Surface &destination, const DrawParams &params,
                  const ColorProfile *profile) {
  if (!draw_params_usable(params) || !surface_valid(source) || !surface_valid(destination)) {
    return false;
  }
  Placement placed;
  if (!raster::place_draw(params.destination, params.source, params.flip_source, source.width,
                          source.height, destination.width, destination.height, placed)) {
    return true;  // nothing of the source lands on the destination
  }
  Surface from = source;
  if (memory_overlaps(source, destination) && !copy_source(source, placed, from)) return false;
  return draw_placed(from, destination, placed, params, profile);
}

}  // namespace

bool draw_params_usable(const DrawParams &params) {
  if (!operation_known(params.operation) || std::isnan(params.fraction)) return false;
  if (params.interpolation < interpolation::Default ||
      params.interpolation > interpolation::Medium) {
    return false;
  }
  return raster::rect_usable(params.destination) && raster::rect_usable(params.source);
}

bool fill_args_usable(const FloatRect &rect, const Color &color, int operation) {
  return operation_known(operation) && raster::rect_usable(rect) && !std::isnan(color.red) &&
         !std::isnan(color.green) && !std::isnan(color.blue) && !std::isnan(color.alpha);
}

bool draw(const Surface &source, const Surface &destination, const DrawParams &params) {
  return draw_surface(source, destination, params, nullptr);
}

bool draw_bitmap(const Bitmap &source, const Surface &destination, const DrawParams &params) {
  bool done = false;
  if (draw_in_place(source, destination, params, done)) return done;
  Surface pixels;
  return surface_from_bitmap(source, PixelOrder::Native, pixels) &&
         draw_surface(pixels, destination, params, source.profile.get());
}

std::uint32_t premultiplied_pixel(const Color &color, PixelOrder order) {
  const double a = unit(color.alpha);
  const raster::Channels c = raster::channels_of(order);
  std::uint8_t bytes[4];
  bytes[c.a] = byte_of(a);
  bytes[c.r] = byte_of(unit(color.red) * a);
  bytes[c.g] = byte_of(unit(color.green) * a);
  bytes[c.b] = byte_of(unit(color.blue) * a);
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

bool fill_rect(const Surface &destination, const FloatRect &rect, const Color &color,
               int operation) {
  if (!surface_valid(destination) || !fill_args_usable(rect, color, operation)) return false;
  raster::PixelRun columns, rows;
  if (!raster::place_fill(rect, destination.width, destination.height, columns, rows)) {
    return true;
  }
  std::uint8_t argb[4];
  const std::uint32_t pixel = premultiplied_pixel(color, PixelOrder::ARGB);
  std::memcpy(argb, &pixel, 4);
  raster::SolidLayer layer(argb);
  return composite_layer(destination, columns, rows, operation, layer);
}

}  // namespace imaging
