// The command line of "qvx convert": options and arguments as given, then the conversions
// they ask for, each input with its output path and format. Every mistake found here is a
// usage error, found before any file is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_formats.hpp"
#include "input_limit.hpp"
#include "row_calls.hpp"

namespace qvx {

struct ScaleRequest {
  double width = 0;
  double height = 0;
};

// --size: a box in points; a side left out ("256x", "x144") bounds nothing.
struct SizeBox {
  std::optional<double> width;
  std::optional<double> height;
};

// How --size turns the box into the output's size.
enum class SizeRule {
  FitInside,   // the largest proportional size inside the box (default)
  Exact,       // --exact: the box itself
  LongerSide,  // --longer-side: imageByScalingToSize's own rule
};

// What is done to each image between loading and encoding.
struct TransformRequest {
  std::optional<SizeBox> size;  // --size
  SizeRule rule = SizeRule::FitInside;
  bool enlarge = true;                 // --no-enlarge: false, images smaller than the box stay
  std::optional<double> fade;          // --fade
  bool flip = false;                   // --flip
  std::optional<ScaleRequest> points;  // --size-points: the size in points, pixels kept
  // Whether the image is drawn anew (scaled, faded or flipped); a point size alone is not.
  bool any() const { return size || fade || flip; }
};

struct ConvertOptions {
  std::vector<std::string> inputs;
  std::string output;                    // OUT; empty in a batch
  std::string out_dir;                   // --out-dir: a batch when not empty
  std::optional<std::string> extension;  // --format, lowercased, without a dot
  TransformRequest transform;
  std::optional<double> quality;            // --quality
  std::optional<int32_t> tiff_compression;  // --tiff-compression, as the TIFF code
  int jobs = 0;                             // -j; 0 for one a core
  bool overwrite = false;                   // --overwrite: an output may replace an input
  uint64_t max_input = kDefaultMaxInput;    // --max-input: the most bytes read of an input
};

struct ConversionJob {
  std::string input;
  std::string output;  // "-" for standard output
  ImageFormat format;
  bool format_of_input = false;  // OUT "-" without --format: the input's own, once read
};

// The message of the usage error on failure.
Outcome<ConvertOptions> parse_convert_options(const std::vector<std::string> &args);
// One job an input; a usage error for outputs whose format cannot be told, options that apply
// to none of the outputs, and batch outputs that would overwrite one another.
Outcome<std::vector<ConversionJob>> plan_conversions(const ConvertOptions &options);
// "b/a.png: would replace the input b/a.png (give --overwrite to allow it)" for the first
// output that is an input (the same file, by device and inode, also through links), else empty.
std::string inputs_replaced(const std::vector<ConversionJob> &jobs);

}  // namespace qvx
