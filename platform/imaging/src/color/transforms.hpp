// Conversions from a profile's colour space into sRGB, the space of every drawing destination
// (lockFocus caches, bitmap focus targets and device-RGB contexts). Each transform is built by
// lcms2 once per (profile, input layout, output layout) and kept in a small process-wide cache:
// building one costs milliseconds, far more than converting a thumbnail's pixels.
//
// The rendering intent is perceptual, which is what Cocoa uses for images when the drawing
// names none (NSColorRenderingIntentDefault draws sampled images perceptually); matrix-shaper
// profiles have no perceptual tables and lcms2 then converts colorimetrically.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/color_profile.hpp"
#include "imaging/raster_surface.hpp"

namespace imaging::color {

// lcms2 pixel formats (TYPE_RGB_8 and so on) as plain numbers, so that callers need not see
// lcms2.h.
using Format = std::uint32_t;

class Transform {
 public:
  explicit Transform(void *handle) : handle_(handle) {}
  ~Transform();
  Transform(const Transform &) = delete;
  Transform &operator=(const Transform &) = delete;

  // Converts `pixels` pixels from `in` to `out` (which may be the same memory when both
  // formats have the same pixel size). Safe to call from several threads at once.
  void convert(const void *in, void *out, std::uint32_t pixels) const;
  // Converts `rows` rows of `pixels` pixels, `in_stride` and `out_stride` bytes apart.
  void convert_rows(const void *in, std::size_t in_stride, void *out, std::size_t out_stride,
                    std::uint32_t pixels, std::uint32_t rows) const;

 private:
  void *handle_;
};

using TransformRef = std::shared_ptr<const Transform>;

// The transform from `profile` (pixels in format `in`) into sRGB (pixels in format `out`).
// Null when none is needed (an RGB profile that converts to sRGB as the identity, within one
// level: an sRGB profile) and also when lcms2 cannot build one; the pixels are then taken as
// sRGB, as untagged ones are.
TransformRef to_srgb(const ColorProfile &profile, Format in, Format out);

// True when lcms2 can convert the profile's 8-bit pixels into sRGB (or needs not, for an sRGB
// profile); the conversion built to find out is kept for the draws to come.
bool converts_to_srgb(const ColorProfile &profile);

// The conversion of straight (not premultiplied) surface pixels in `order` whose colour is in
// `profile`'s space into sRGB, in place, alpha kept: RGB profiles read the three colours, grey
// ones the grey that a grey bitmap's pixels repeat in all three. Null as to_srgb says, and for
// CMYK profiles (CMYK pixels are made RGB when they are decoded).
TransformRef surface_to_srgb(const ColorProfile &profile, PixelOrder order);

}  // namespace imaging::color
