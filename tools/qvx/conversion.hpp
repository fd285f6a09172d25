// One conversion of "qvx convert", start to end: read the input, load it into an NSImageQVX,
// transform it, encode it and write the output, each step through the plug-in's rows. The
// bundles must be loaded.
#pragma once

#include <optional>
#include <string>

#include "convert_options.hpp"

namespace qvx {

// What every conversion of one command line shares.
struct ConversionSettings {
  TransformRequest transform;
  std::optional<double> quality;
  int32_t tiff_compression = 1;  // none
  uint64_t max_input = kDefaultMaxInput;
};

ConversionSettings conversion_settings(const ConvertOptions &options);

struct ConversionResult {
  std::string failure;  // naming the file it is about ("a.png: not an image"); empty on success
  std::string note;     // what the user should know of a success ("3 pages; only the first ...")
};

ConversionResult convert_file(const ConversionJob &job, const ConversionSettings &settings);

}  // namespace qvx
