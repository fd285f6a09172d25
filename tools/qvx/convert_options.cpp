/*
 * Turns the argument list of convert into one ConvertOptions, or into the message of the first
 * mistake met. parse_convert_options walks the list from left to right: take_option looks an
 * option up in kOptions and lets the row's function check the text and store the value, while
 * everything else is collected as a plain argument. Because options and arguments may come in any
 * order, assign_arguments and check_combinations run after the whole list is read. The steps
 * report through a Problem, so an empty string means success and must never be used as a message.
 */
#include "convert_options.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "paths.hpp"

namespace qvx {
namespace {

using Problem = std::string;  // a usage error's message; empty when the value was taken

std::optional<double> number_from(std::string_view text) {
  double value = 0;
  const char *end = text.data() + text.size();
  std::from_chars_result parsed = std::from_chars(text.data(), end, value);
  // The whole text has to be one finite number. from_chars skips no leading space, the end check
  // refuses a tail as in "5pt", and isfinite refuses "inf" and "nan", which from_chars does parse.
  // Empty text fails as well.
  if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

Problem fraction_into(std::optional<double> &out, std::string_view option, std::string_view text) {
  std::optional<double> value = number_from(text);
  if (!value || *value < 0 || *value > 1) {
    return std::string(option) + " takes a number from 0 to 1, not '" + std::string(text) + "'";
  }
  // Reached only after the range check, so a refused value leaves the option as it was; 0 and 1
  // themselves are taken.
  out = value;
  return "";
}

// A side of --size: empty when left out, else a number above 0.
bool side_into(std::optional<double> &out, std::string_view text) {
  if (text.empty()) return true;
  std::optional<double> value = number_from(text);
  if (!value || *value <= 0) return false;
  out = value;
  return true;
}

// W, Wx, xH or WxH.
Problem box_into(std::optional<SizeBox> &out, std::string_view text) {
  // Splits at the first x of either case. "256" has none, so substr takes the whole text and only
  // the width is set; "x144" gives an empty width and a height of 144; "2x3x4" leaves "3x4" for
  // the height, which number_from refuses.
  std::size_t x = text.find_first_of("xX");
  SizeBox box;
  bool ok = side_into(box.width, text.substr(0, x));
  if (x != std::string_view::npos) ok = ok && side_into(box.height, text.substr(x + 1));
  // A lone "x" or an empty value passes side_into but bounds nothing, so a box without any side is
  // refused here.
  if (!ok || (!box.width && !box.height)) {
    return "--size takes W, Wx, xH or WxH in points, each above 0, not '" + std::string(text) + "'";
  }
  // Replaces the whole box, not single sides: after "--size 100x50 --size 200" only the width 200
  // remains.
  out = box;
  return "";
}

// A point size the image can be given: the sizes are single-precision and every format states
// the resolution 72 x pixels / points, so sides far from any real image's are refused.
constexpr double kFewestPoints = 0.01;
constexpr double kMostPoints = 1e6;

bool meetable_points(std::optional<double> side) {
  return side && *side >= kFewestPoints && *side <= kMostPoints;
}

Problem size_into(std::optional<ScaleRequest> &out, std::string_view option,
                  std::string_view text) {
  std::size_t x = text.find_first_of("xX");
  std::optional<double> width, height;
  if (x != std::string_view::npos) {
    width = number_from(text.substr(0, x));
    height = number_from(text.substr(x + 1));
  }
  // Both sides are required here, unlike in box_into: "256" leaves both empty and "x144" leaves
  // the width empty, and an empty side is not meetable. Past this check both can be dereferenced.
  if (!meetable_points(width) || !meetable_points(height)) {
    return std::string(option) + " takes WIDTHxHEIGHT in points, each from 0.01 to 1000000, not '" +
           std::string(text) + "'";
  }
  out = ScaleRequest{*width, *height};
  return "";
}

struct TiffCompressionName {
  const char *name;
  int32_t code;
};

constexpr std::array<TiffCompressionName, 6> kTiffCompressions{
    {{"none", 1}, {"lzw", 5}, {"packbits", 32773}, {"jpeg", 6}, {"fax3", 3}, {"fax4", 4}}};

Problem parse_tiff_compression(ConvertOptions &o, std::string_view text) {
  for (const TiffCompressionName &row : kTiffCompressions) {
    // Only the user's text is lowercased, so names in the table must be lowercase to match: "LZW"
    // is compared as "lzw" and stores 5.
    if (ascii_lower(text) == row.name) {
      o.tiff_compression = row.code;
      return "";
    }
  }
  return "--tiff-compression takes none, lzw, packbits, jpeg, fax3 or fax4, not '" +
         std::string(text) + "'";
}

Problem parse_format(ConvertOptions &o, std::string_view text) {
  std::string_view extension = text.starts_with('.') ? text.substr(1) : text;
  std::optional<ImageFormat> format = format_from_extension(extension);
  // A format that is known but read only gets its own message instead of the list of accepted
  // names.
  if (format && !writable(*format)) return cannot_write(*format, "--format " + std::string(text));
  if (!format) {
    return "--format takes png, jpg, jpeg, tif, tiff, gif or bmp, not '" + std::string(text) + "'";
  }
  // Keeps the spelling given, less dot and case: ".jpeg" is stored as "jpeg", not "jpg".
  o.extension = ascii_lower(extension);
  return "";
}

Problem parse_jobs(ConvertOptions &o, std::string_view text) {
  int jobs = 0;
  const char *end = text.data() + text.size();
  std::from_chars_result parsed = std::from_chars(text.data(), end, jobs);
  // A number too large for int comes back as an error code, so 99999999999 is refused like 1025 or
  // "4x". Refusing 0 keeps that value free to mean that -j was not given, which check_combinations
  // relies on.
  if (parsed.ec != std::errc() || parsed.ptr != end || jobs < 1 || jobs > 1024) {
    return "-j takes a number of worker processes from 1 to 1024, not '" + std::string(text) + "'";
  }
  o.jobs = jobs;
  return "";
}

// FitInside doubles as "no rule chosen yet". Giving --exact twice therefore passes, while --exact
// followed by --longer-side, or the reverse, is refused.
Problem rule_into(ConvertOptions &o, SizeRule rule) {
  if (o.transform.rule != SizeRule::FitInside && o.transform.rule != rule) {
    return "--exact and --longer-side cannot be combined";
  }
  o.transform.rule = rule;
  return "";
}

Problem parse_max_input(ConvertOptions &o, std::string_view text) {
  std::optional<uint64_t> limit = parse_input_limit(text);
  if (!limit) {
    return input_limit_mistake(text);
  }
  o.max_input = *limit;
  return "";
}

struct OptionRow {
  const char *name;
  bool takes_value;
  Problem (*take)(ConvertOptions &o, std::string_view value);
};

// The array's size is written out, so a new row needs the count raised with it; a count larger
// than the rows would leave a null name for option_named to compare.
const std::array<OptionRow, 15> kOptions{{
    {"--size", true,
     [](ConvertOptions &o, std::string_view v) { return box_into(o.transform.size, v); }},
    {"--size-points", true,
     [](ConvertOptions &o, std::string_view v) {
       return size_into(o.transform.points, "--size-points", v);
     }},
    {"--exact", false,
     [](ConvertOptions &o, std::string_view) { return rule_into(o, SizeRule::Exact); }},
    {"--longer-side", false,
     [](ConvertOptions &o, std::string_view) { return rule_into(o, SizeRule::LongerSide); }},
    {"--no-enlarge", false,
     [](ConvertOptions &o, std::string_view) -> Problem {
       o.transform.enlarge = false;
       return "";
     }},
    {"--fade", true,
     [](ConvertOptions &o, std::string_view v) {
       return fraction_into(o.transform.fade, "--fade", v);
     }},
    {"--flip", false,
     [](ConvertOptions &o, std::string_view) -> Problem {
       o.transform.flip = true;
       return "";
     }},
    {"--quality", true,
     [](ConvertOptions &o, std::string_view v) {
       return fraction_into(o.quality, "--quality", v);
     }},
    {"--tiff-compression", true, parse_tiff_compression},
    {"--format", true, parse_format},
    {"--out-dir", true,
     [](ConvertOptions &o, std::string_view v) -> Problem {
       if (v.empty()) return "--out-dir takes a folder";
       o.out_dir = std::string(v);
       return "";
     }},
    {"--overwrite", false,
     [](ConvertOptions &o, std::string_view) -> Problem {
       o.overwrite = true;
       return "";
     }},
    {"--max-input", true, parse_max_input},
    {"-j", true, parse_jobs},
    {"--jobs", true, parse_jobs},
}};

const OptionRow *option_named(std::string_view name) {
  for (const OptionRow &row : kOptions) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Takes the option at args[i] and its value, given as "--name=value", "-jN" or as the next
// argument; leaves i at the last argument used.
Problem take_option(ConvertOptions &o, const std::vector<std::string> &args, std::size_t &i) {
  std::string_view arg = args[i], name = arg, value;
  bool joined = false;
  // Splits at the first '=', so "--out-dir=a=b" names the folder "a=b". "-j=4" falls to the next
  // branch with the value "=4", which parse_jobs refuses.
  if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    joined = true;
  } else if (arg.starts_with("-j") && arg.size() > 2) {
    name = "-j";
    value = arg.substr(2);
    joined = true;
  }
  const OptionRow *row = option_named(name);
  if (row == nullptr) return "unknown option '" + std::string(arg) + "' for convert";
  // Tests joined rather than the value, so "--flip=" is refused even though nothing follows the
  // sign.
  if (!row->takes_value) return joined ? std::string(name) + " takes no value" : row->take(o, "");
  if (!joined) {
    if (i + 1 >= args.size()) return std::string(name) + " needs a value";
    // The next argument is the value whatever it looks like: "--out-dir --flip" names a folder
    // "--flip". Advancing i keeps the caller's loop from reading it a second time.
    value = args[++i];
  }
  return row->take(o, value);
}

Problem assign_arguments(ConvertOptions &o, std::vector<std::string> arguments) {
  // A folder set by --out-dir decides how the arguments are read: with it all are inputs, without
  // it there must be exactly one input and one output.
  if (!o.out_dir.empty()) {
    if (arguments.empty()) return "convert --out-dir needs at least one input";
    for (const std::string &input : arguments) {
      if (input == "-") return "standard input (-) cannot be converted into an --out-dir";
    }
    o.inputs = std::move(arguments);
    return "";
  }
  if (arguments.size() < 2) return "convert needs an input and an output (or --out-dir DIR)";
  if (arguments.size() > 2) return "convert takes one input and one output; use --out-dir DIR";
  o.inputs = {arguments[0]};
  o.output = arguments[1];
  return "";
}

Problem check_combinations(const ConvertOptions &o) {
  const TransformRequest &t = o.transform;
  const char *rule = t.rule == SizeRule::Exact ? "--exact" : "--longer-side";
  if (t.rule != SizeRule::FitInside && !t.size) return std::string(rule) + " needs --size";
  // The size can be dereferenced because the line above has returned when it is missing. "--exact
  // --size 256x" stops here, for want of a height.
  if (t.rule != SizeRule::FitInside && (!t.size->width || !t.size->height)) {
    return std::string(rule) + " needs --size WxH with both sides";
  }
  if (!t.enlarge && !t.size) return "--no-enlarge needs --size";
  if (o.jobs != 0 && o.out_dir.empty()) return "-j applies to batches with --out-dir";
  return "";
}

}  // namespace

Outcome<ConvertOptions> parse_convert_options(const std::vector<std::string> &args) {
  ConvertOptions options;
  std::vector<std::string> arguments;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    // A lone "-" and an empty string are shorter than two characters and count as arguments, which
    // lets "-" stand for a standard stream. After "--" even "-x" is an argument.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      arguments.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (Problem problem = take_option(options, args, i); !problem.empty()) {
      return Outcome<ConvertOptions>::fail(problem);
    }
  }
  Problem problem = assign_arguments(options, std::move(arguments));
  if (problem.empty()) problem = check_combinations(options);
  if (!problem.empty()) return Outcome<ConvertOptions>::fail(problem);
  return Outcome<ConvertOptions>::ok(std::move(options));
}

}  // namespace qvx
