#include "image_encoding.hpp"

#include "objc/runtime.h"

namespace qvx {
namespace {

// An autorelease pool of the encoding row's own: what the row leaves to the pool (the encoded
// data, the drawing and the bitmap it encoded) goes as soon as the host string holds the
// bytes, not with the whole file's work.
class EncodingPool {
 public:
  EncodingPool() : pool_(objc_autoreleasePoolPush()) {}
  ~EncodingPool() { objc_autoreleasePoolPop(pool_); }
  EncodingPool(const EncodingPool &) = delete;
  EncodingPool &operator=(const EncodingPool &) = delete;

 private:
  void *pool_;
};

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
  Outcome<host::String> data = [&] {
    EncodingPool pool;
    return send_encoding(image, request);
  }();
  if (data && data->bytes().empty()) {
    return Outcome<host::String>::fail(std::string("could not encode as ") +
                                       format_name(request.format));
  }
  return data;
}

}  // namespace qvx
