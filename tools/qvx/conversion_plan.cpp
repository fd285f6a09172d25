// plan_conversions (convert_options.hpp): outputs, formats, and which options apply to them.
#include <sys/stat.h>

#include <map>
#include <set>

#include "convert_options.hpp"
#include "paths.hpp"

namespace qvx {
namespace {

constexpr int32_t kTiffJpegCompression = 6;

std::string unknown_format(const std::string &path) {
  return "cannot tell the format to write from '" + path +
         "': name it .png, .jpg, .jpeg, .tif, .tiff, .gif or .bmp, or give --format";
}

// Looks at inputs[0] alone, so the list must not be empty.
Outcome<ConversionJob> single_job(const ConvertOptions &o) {
  using Result = Outcome<ConversionJob>;
  // Standard output without --format takes the input's format, as its name or else its
  // signature bytes tell.
  if (o.output == "-" && !o.extension) {
    std::optional<ImageFormat> named = format_from_extension(extension_of(o.inputs[0]));
    if (o.inputs[0] != "-" && named) return Result::ok({o.inputs[0], o.output, *named});
    // Png only fills the field here. The true marks the format as still unknown, and
    // converted_bytes then takes it from the input's signature bytes, or fails when they tell
    // none.
    return Result::ok({o.inputs[0], o.output, ImageFormat::Png, true});
  }
  std::optional<ImageFormat> format =
      format_from_extension(o.extension ? *o.extension : extension_of(o.output));
  if (!format) return Result::fail(unknown_format(o.output));
  if (!writable(*format)) return Result::fail(cannot_write(*format, o.output));
  return Result::ok({o.inputs[0], o.output, *format});
}

// The output keeps the input's stem in the out folder, with the extension of --format or else
// the input's own.
Outcome<ConversionJob> batch_job(const ConvertOptions &o, const std::string &input) {
  using Result = Outcome<ConversionJob>;
  // The extension is kept as spelled, not normalised: a/b.jpeg into out gives out/b.jpeg, and with
  // --format png out/b.png.
  std::string extension = o.extension ? *o.extension : extension_of(input);
  std::optional<ImageFormat> format = format_from_extension(extension);
  if (!format) return Result::fail(unknown_format(input));
  std::string folder = o.out_dir.ends_with('/') ? o.out_dir : o.out_dir + "/";
  const std::string output = folder + stem_of(input) + "." + extension;
  if (!writable(*format)) return Result::fail(cannot_write(*format, output));
  return Result::ok({input, output, *format});
}

bool quality_applies(const ConvertOptions &o, ImageFormat format) {
  if (format == ImageFormat::Jpeg) return true;
  // An unset tiff_compression equals no number, so TIFF output without the option does not take
  // --quality.
  return format == ImageFormat::Tiff && o.tiff_compression == kTiffJpegCompression;
}

// In a batch of several formats an option need only apply to some of them.
std::string check_options_apply(const ConvertOptions &o, const std::vector<ConversionJob> &jobs) {
  bool quality = false, tiff = false;
  for (const ConversionJob &job : jobs) {
    // One such job lifts the check for the whole list, since its output may yet turn out to be
    // JPEG or TIFF.
    if (job.format_of_input) return "";  // not known before the input is read
    quality = quality || quality_applies(o, job.format);
    tiff = tiff || job.format == ImageFormat::Tiff;
  }
  if (o.tiff_compression && !tiff) return "--tiff-compression applies to TIFF output only";
  if (o.quality && !quality) {
    return "--quality applies to JPEG output and to TIFF with --tiff-compression jpeg";
  }
  return "";
}

}  // namespace

Outcome<std::vector<ConversionJob>> plan_conversions(const ConvertOptions &o) {
  using Result = Outcome<std::vector<ConversionJob>>;
  std::vector<ConversionJob> jobs;
  std::set<std::string> outputs;
  for (const std::string &input : o.inputs) {
    Outcome<ConversionJob> job = o.out_dir.empty() ? single_job(o) : batch_job(o, input);
    if (!job) return Result::fail(job.error());
    // insert reports false for a path already planned: a/x.png and b/x.png both lead to x.png in
    // the out folder, and the second would overwrite the first. Paths are compared as text.
    if (!outputs.insert(job->output).second) {
      return Result::fail("two inputs would both be written to " + job->output);
    }
    jobs.push_back(*job);
  }
  if (std::string problem = check_options_apply(o, jobs); !problem.empty()) {
    return Result::fail(problem);
  }
  return Result::ok(std::move(jobs));
}

// Files are compared by device and inode, so an input reached through a link or another spelling
// of its path is still found. All inputs are gathered before any output is tested, because an
// output may replace the input of a different job. An empty answer means no input would be
// replaced.
std::string inputs_replaced(const std::vector<ConversionJob> &jobs) {
  std::map<std::pair<dev_t, ino_t>, std::string> inputs;
  for (const ConversionJob &job : jobs) {
    struct stat info {};
    if (job.input != "-" && stat(job.input.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      // emplace keeps the first entry, so a file given under two names is reported by the earlier
      // one.
      inputs.emplace(std::pair{info.st_dev, info.st_ino}, job.input);
    }
  }
  for (const ConversionJob &job : jobs) {
    struct stat info {};
    // An output that does not exist yet, or cannot be looked up, has no inode to compare and is
    // passed over, as is standard output.
    if (job.output == "-" || stat(job.output.c_str(), &info) != 0) continue;
    auto input = inputs.find({info.st_dev, info.st_ino});
    if (input != inputs.end()) {
      return job.output + ": would replace the input " + input->second +
             " (give --overwrite to allow it)";
    }
  }
  return "";
}

}  // namespace qvx
