// Pixels made sRGB for the encoders that cannot carry a profile: drawn with Copy, which is the
// conversion drawing does.
#include "color/transforms.hpp"
#include "imaging/color_profile.hpp"
#include "imaging/raster_convert.hpp"
#include "imaging/raster_draw.hpp"

namespace imaging {

bool srgb_pixels(const Bitmap &bitmap, Bitmap &out, Error *error) {
  // A null transform means the profile already matches sRGB within one level, is CMYK, or defeats
  // lcms2; the bitmap then goes out as it is.
  const bool convert =
      bitmap.profile && color::surface_to_srgb(*bitmap.profile, PixelOrder::Native) != nullptr;
  if (!convert) {
    out = bitmap;
    return true;
  }
  Surface drawn;
  if (!make_surface(drawn, bitmap.width, bitmap.height, PixelOrder::Native, error)) return false;
  DrawParams params;
  // Equal rectangles keep the drawing at 1:1.
  params.destination = {0, 0, double(bitmap.width), double(bitmap.height)};
  params.source = params.destination;
  params.operation = composite::Copy;
  if (!draw_bitmap(bitmap, drawn, params)) {
    if (error != nullptr) error->message = "cannot convert the colours to sRGB";
    return false;
  }
  Bitmap made;
  // Only alpha picks the layout, so a converted grey bitmap comes out with three or four channels.
  const BitmapLayout layout = bitmap.has_alpha ? BitmapLayout::RGBA8 : BitmapLayout::RGB8;
  if (!bitmap_from_surface(drawn, layout, made, error)) return false;
  // The surface was given only width and height, so the resolution is copied across here.
  made.dpi_x = bitmap.dpi_x;
  made.dpi_y = bitmap.dpi_y;
  // Assigned last, so a failed step leaves the caller's bitmap untouched.
  out = std::move(made);
  return true;
}

}  // namespace imaging
