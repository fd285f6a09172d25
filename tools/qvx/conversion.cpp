#include "conversion.hpp"

#include "atomic_output.hpp"
#include "frame_count.hpp"
#include "image_encoding.hpp"
#include "image_facts.hpp"
#include "image_loading.hpp"
#include "image_scope.hpp"
#include "image_transform.hpp"
#include "input_bytes.hpp"
#include "point_size.hpp"
#include "resolution_stamp.hpp"

namespace qvx {
namespace {

using Bytes = Outcome<std::string>;

Bytes bytes_of(Outcome<host::String> data) {
  if (!data) return Bytes::fail(data.error());
  return Bytes::ok(std::string(data->bytes()));
}

// JPEG and BMP data are drawn at one pixel a point: the image is drawn at its pixel size, and
// the resolution its point size implies is written into the header.
Bytes drawn_at_point_size(const host::Object &image, const EncodeRequest &request,
                          const ScaleRequest &points) {
  Outcome<PixelSize> pixels = first_pixel_size(image);
  if (!pixels) return Bytes::fail(pixels.error());
  std::string problem = set_point_size(image, {double(pixels->wide), double(pixels->high)});
  if (!problem.empty()) return Bytes::fail(problem);
  Bytes data = bytes_of(encode_image(image, request));
  if (!data) return data;
  std::string stamped = std::move(*data);
  Resolution dpi{72.0 * pixels->wide / points.width, 72.0 * pixels->high / points.height};
  if (!stamp_resolution(stamped, request.format, dpi)) {
    return Bytes::fail(std::string("the ") + format_name(request.format) +
                       " data has no header to hold the resolution");
  }
  return Bytes::ok(std::move(stamped));
}

// The image's data, at the point size asked for if any, else at its own; every format keeps
// the image's pixels.
Bytes encoded(const host::Object &image, const EncodeRequest &request,
              const std::optional<ScaleRequest> &points) {
  if (drawn_over_white(request.format)) {
    Outcome<ScaleRequest> own = point_size_of(image);
    if (!own) return Bytes::fail(own.error());
    return drawn_at_point_size(image, request, points.value_or(*own));
  }
  if (!points) return bytes_of(encode_image(image, request));
  if (std::string problem = set_point_size(image, *points); !problem.empty()) {
    return Bytes::fail(problem);
  }
  return bytes_of(encode_image(image, request));
}

// The number of images the input holds: TIFF pages are representations, GIF frames beyond
// the first are not loaded at all.
Outcome<std::size_t> images_in(const host::Object &image, std::string_view bytes) {
  if (std::size_t frames = gif_frame_count(bytes); frames > 0) {
    return Outcome<std::size_t>::ok(frames);
  }
  Outcome<host::Array> reps = image_representations(image);
  if (!reps) return Outcome<std::size_t>::fail(reps.error());
  return Outcome<std::size_t>::ok(reps->size());
}

// "3 pages; only the first is written" when the output keeps one image of several: every
// format but TIFF, and TIFF too once the image is drawn anew; empty when it keeps them all.
Outcome<std::string> dropped_images(const host::Object &image, std::string_view bytes,
                                    ImageFormat format, const TransformRequest &transform) {
  Outcome<std::size_t> count = images_in(image, bytes);
  if (!count) return Outcome<std::string>::fail(count.error());
  bool keeps_all = format == ImageFormat::Tiff && !transform.any() && gif_frame_count(bytes) == 0;
  if (*count <= 1 || keeps_all) return Outcome<std::string>::ok("");
  const char *what = gif_frame_count(bytes) > 0 ? " frames" : " pages";
  return Outcome<std::string>::ok(std::to_string(*count) + what + "; only the first is written");
}

// The encoded image, or the reason there is none.
Bytes converted_bytes(const ConversionJob &job, const ConversionSettings &s, std::string &note) {
  Outcome<host::String> input = read_input(job.input, s.max_input);
  if (!input) return Bytes::fail(input.error());
  Outcome<host::Object> image = load_input(job.input, *input, s.max_input);
  std::string_view bytes = input->bytes();
  if (!image) return Bytes::fail(image.error());
  ImageFormat format = job.format;
  if (job.format_of_input) {
    std::optional<ImageFormat> found = format_from_signature(bytes);
    if (!found) return Bytes::fail("cannot tell its format to write it again; give --format");
    format = *found;
  }
  Outcome<std::string> dropped = dropped_images(*image, bytes, format, s.transform);
  if (!dropped) return Bytes::fail(dropped.error());
  note = *dropped;
  // The last read of the input's bytes: a file cut shorter since the load reads as zeros there.
  if (input->cut_short()) return Bytes::fail(kChangedWhileRead);
  Outcome<host::Object> transformed = transform_image(*image, s.transform);
  if (!transformed) return Bytes::fail(transformed.error());
  return encoded(*transformed, EncodeRequest{format, s.quality, s.tiff_compression},
                 s.transform.points);
}

}  // namespace

ConversionSettings conversion_settings(const ConvertOptions &options) {
  return ConversionSettings{options.transform, options.quality,
                            options.tiff_compression.value_or(1), options.max_input};
}

ConversionResult convert_file(const ConversionJob &job, const ConversionSettings &settings) {
  std::string about = input_name(job.input), note;
  std::string reason = run_in_image_scope([&]() -> std::string {
    Bytes data = converted_bytes(job, settings, note);
    if (!data) return data.error();
    about = output_name(job.output);
    return write_output(job.output, *data);
  });
  if (!reason.empty()) return {about + ": " + reason, ""};
  return {"", note.empty() ? "" : input_name(job.input) + ": " + note};
}

}  // namespace qvx
