#include "image_encoding.hpp"

namespace qvx {
namespace {

// What TIFF's JPEG compression is given without --quality: the best, as JPEG output's
// default row gives.
constexpr double kDefaultTiffFactor = 1.0;

Outcome<host::String> send_encoding(const host::Object &image, const EncodeRequest &request) {
  switch (request.format) {
    case ImageFormat::Png:
      return call_row<host::String>(image, "PNGRepresentation as String");
    case ImageFormat::Jpeg:
      if (!request.quality) return call_row<host::String>(image, "JPEGRepresentation as String");
      return call_row<host::String>(
          image, "JPEGRepresentationWithCompressionFactor(factor as double) as String",
          *request.quality);
    case ImageFormat::Tiff:
      return call_row<host::String>(
          image, "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String",
          request.tiff_compression, request.quality.value_or(kDefaultTiffFactor));
    case ImageFormat::Gif:
      return call_row<host::String>(image, "GIFRepresentation as String");
    case ImageFormat::Bmp:
      return call_row<host::String>(image, "BMPRepresentation as String");
    case ImageFormat::Heif:
    case ImageFormat::Webp:
      break;  // read only: the plan refuses them before any file is read
  }
  return Outcome<host::String>::fail("no row encodes this format");
}

}  // namespace

Outcome<host::String> encode_image(const host::Object &image, const EncodeRequest &request) {
  Outcome<host::String> data = send_encoding(image, request);
  if (data && data->bytes().empty()) {
    return Outcome<host::String>::fail(std::string("could not encode as ") +
                                       format_name(request.format));
  }
  return data;
}

}  // namespace qvx
