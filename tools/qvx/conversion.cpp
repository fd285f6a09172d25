#include "conversion.hpp"

#include "atomic_output.hpp"
#include "image_encoding.hpp"
#include "image_loading.hpp"
#include "image_scope.hpp"
#include "image_transform.hpp"
#include "input_bytes.hpp"

namespace qvx {
namespace {

// The encoded image, or the reason there is none.
Outcome<host::String> converted_bytes(const ConversionJob &job, const ConversionSettings &s) {
  Outcome<std::string> bytes = read_input(job.input);
  if (!bytes) return Outcome<host::String>::fail(bytes.error());
  Outcome<host::Object> image = load_image(*bytes);
  if (!image) return Outcome<host::String>::fail(image.error());
  Outcome<host::Object> transformed = transform_image(*image, s.transform);
  if (!transformed) return Outcome<host::String>::fail(transformed.error());
  return encode_image(*transformed, EncodeRequest{job.format, s.quality, s.tiff_compression});
}

}  // namespace

ConversionSettings conversion_settings(const ConvertOptions &options) {
  return ConversionSettings{options.transform, options.quality,
                            options.tiff_compression.value_or(1)};
}

std::string convert_file(const ConversionJob &job, const ConversionSettings &settings) {
  std::string about = input_name(job.input);
  std::string reason = run_in_image_scope([&]() -> std::string {
    Outcome<host::String> data = converted_bytes(job, settings);
    if (!data) return data.error();
    about = output_name(job.output);
    return write_output(job.output, data->bytes());
  });
  return reason.empty() ? "" : about + ": " + reason;
}

}  // namespace qvx
