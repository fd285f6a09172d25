// The resolution written into the header of JPEG and BMP data. The plug-in makes both by
// drawing the image over white at one pixel a point, so for "qvx convert --size-points" the
// image is drawn at its pixel size and the resolution the point size implies goes into the
// header afterwards: the JFIF density (dots per inch, whole numbers) or the BMP's pixels per
// metre.
#pragma once

#include <string>

#include "image_formats.hpp"

namespace qvx {

struct Resolution {
  double x = 72;  // dots per inch
  double y = 72;
};

// Whether the format's data is drawn over white (JPEG, BMP) and so needs the stamp.
bool drawn_over_white(ImageFormat format);

// False, the bytes unchanged, when they do not begin with the header the encoders write (a
// JFIF APP0 segment right after the start of a JPEG; a BMP info header of 40 bytes or more).
bool stamp_resolution(std::string &bytes, ImageFormat format, Resolution dpi);

}  // namespace qvx
