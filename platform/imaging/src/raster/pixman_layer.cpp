#include "pixman_layer.hpp"

#include <cmath>

namespace imaging::raster {
namespace {

// Far enough inside 16.16's ±32768 that pixman's own sums of coordinates and steps stay exact.
constexpr double kFixedLimit = 16384;

bool axis_fits(const AxisMap &map, std::int32_t region) {
  if (map.pixels() > kFixedLimit || region > kFixedLimit || map.step > kFixedLimit) return false;
  const double start = std::fmax(std::fabs(map.offset), std::fabs(map.pixels() - map.offset));
  return start + map.step * (region + 1.0) < kFixedLimit;
}

// A whole-pixel shift, when the axis is neither scaled nor reversed.
bool whole_shift(const AxisMap &map, std::int32_t &shift) {
  if (map.step != 1.0 || map.reversed || map.offset != std::floor(map.offset)) return false;
  shift = static_cast<std::int32_t>(map.offset);
  return true;
}

// Row (or column) of pixman's transform for one axis: the centre x_in of output pixel i, which
// pixman passes as i + 0.5, goes to offset + step × x_in in the source image, measured from the
// far edge when reversed.
void axis_row(const AxisMap &map, pixman_fixed_t &scale, pixman_fixed_t &translate) {
  if (map.reversed) {
    scale = pixman_double_to_fixed(-map.step);
    translate = pixman_double_to_fixed(map.pixels() - map.offset);
  } else {
    scale = pixman_double_to_fixed(map.step);
    translate = pixman_double_to_fixed(map.offset);
  }
}

}  // namespace

PixmanLayer::PixmanLayer(const Surface &source, const AxisMap &x, const AxisMap &y,
                         pixman_filter_t filter, int fraction8)
    : source_(source), x_(x), y_(y), filter_(filter), fraction8_(fraction8) {}

bool PixmanLayer::fits(const AxisMap &x, const AxisMap &y, std::int32_t region_w,
                       std::int32_t region_h) {
  return axis_fits(x, region_w) && axis_fits(y, region_h);
}

bool PixmanLayer::copies_pixels(const AxisMap &x, const AxisMap &y, std::int32_t &shift_x,
                                std::int32_t &shift_y) {
  return whole_shift(x, shift_x) && whole_shift(y, shift_y);
}

bool PixmanLayer::set_mapping() {
  pixman_image_set_repeat(image_.get(), PIXMAN_REPEAT_PAD);
  if (whole_shift(x_, shift_x_) && whole_shift(y_, shift_y_)) return true;
  shift_x_ = shift_y_ = 0;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  axis_row(x_, transform.matrix[0][0], transform.matrix[0][2]);
  axis_row(y_, transform.matrix[1][1], transform.matrix[1][2]);
  return pixman_image_set_transform(image_.get(), &transform) &&
         pixman_image_set_filter(image_.get(), filter_, nullptr, 0);
}

bool PixmanLayer::prepare(PixelOrder order) {
  image_ = image_over(source_, x_.pixel_begin, y_.pixel_begin, x_.pixels(), y_.pixels());
  if (!image_ || !set_mapping()) return false;
  if (fraction8_ < 255) {
    mask_ = solid_image(std::uint8_t(fraction8_), 0, 0, 0);
    if (!mask_) return false;
  }
  return true;
}

void PixmanLayer::render(const Box &box, const Target &target) {
  composite(PIXMAN_OP_SRC, box, target.image, 0, 0);
}

void PixmanLayer::composite(pixman_op_t op, const Box &box, pixman_image_t *dest,
                            std::int32_t dest_x, std::int32_t dest_y) {
  pixman_image_composite32(op, image_.get(), mask_.get(), dest, box.x + shift_x_, box.y + shift_y_,
                           0, 0, dest_x, dest_y, box.width, box.height);
}

}  // namespace imaging::raster
