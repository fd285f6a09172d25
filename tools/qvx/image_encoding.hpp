// Encoding an image for "qvx convert" through the plug-in's representation rows: PNG, JPEG
// (with a compression factor or the plug-in's default), TIFF with a compression, GIF and BMP.
#pragma once

#include <cstdint>
#include <optional>

#include "host/handles.hpp"
#include "image_formats.hpp"
#include "row_calls.hpp"

namespace qvx {

struct EncodeRequest {
  ImageFormat format = ImageFormat::Png;
  std::optional<double> quality;  // JPEG's factor, and TIFF's with JPEG compression
  int32_t tiff_compression = 1;   // TIFF's code; 1 is none
};

// The encoded bytes; "could not encode as PNG" when the row answers the empty string.
Outcome<host::String> encode_image(const host::Object &image, const EncodeRequest &request);

}  // namespace qvx
