// qvx info [--json] FILE...: what the plug-in reports of each image, one line per file or a
// JSON array.
#include <iostream>

#include "bundle_loading.hpp"
#include "commands.hpp"
#include "image_attributes.hpp"
#include "image_facts.hpp"
#include "image_loading.hpp"
#include "image_scope.hpp"
#include "info_fields.hpp"
#include "input_bytes.hpp"

namespace qvx {
namespace {

struct InfoArguments {
  bool json = false;
  uint64_t max_input = kDefaultMaxInput;
  std::vector<std::string> files;
};

// --max-input SIZE or --max-input=SIZE at args[i]; leaves i at the last argument used.
std::string take_max_input(InfoArguments &parsed, const std::vector<std::string> &args,
                           std::size_t &i) {
  std::string_view value;
  if (args[i] == "--max-input") {
    if (i + 1 >= args.size()) return "--max-input needs a value";
    // Moves the caller's index as well, so its loop goes on after the value. Whatever follows is
    // taken as the value, even a text that starts with a dash.
    value = args[++i];
  } else {
    value = std::string_view(args[i]).substr(std::string_view("--max-input=").size());
  }
  std::optional<uint64_t> limit = parse_input_limit(value);
  if (!limit) {
    return input_limit_mistake(value);
  }
  parsed.max_input = *limit;
  return "";
}

// Options and files may be mixed, and the last --max-input given wins. After "--" each argument is
// a file, so "-- --json" asks for a file named "--json".
Outcome<InfoArguments> parse_info_arguments(const std::vector<std::string> &args) {
  InfoArguments parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--json") {
      parsed.json = true;
    } else if (!options_done && (arg == "--max-input" || arg.starts_with("--max-input="))) {
      if (std::string problem = take_max_input(parsed, args, i); !problem.empty()) {
        return Outcome<InfoArguments>::fail(problem);
      }
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return Outcome<InfoArguments>::fail("unknown option '" + arg + "' for info");
    } else {
      // A lone "-" ends up here because the option test asks for more than one character;
      // read_input takes it as standard input.
      parsed.files.push_back(arg);
    }
  }
  if (parsed.files.empty()) return Outcome<InfoArguments>::fail("info needs at least one file");
  return Outcome<InfoArguments>::ok(std::move(parsed));
}

// The report of one file; the reason it has none in `reason`.
std::vector<InfoField> describe_file(const std::string &file, uint64_t max_input,
                                     std::string &reason) {
  // Declared outside the scope so that the fields outlive its pool. They are assigned in the
  // work's last step, so a failure at an earlier step leaves them empty.
  std::vector<InfoField> fields;
  reason = run_in_image_scope([&]() -> std::string {
    Outcome<host::String> bytes = read_input(file, max_input);
    if (!bytes) return bytes.error();
    // Taken before the load, which notices a file cut shorter up to its end.
    std::optional<ImageFormat> format = format_from_signature(bytes->bytes());
    Outcome<host::Object> image = load_input(file, *bytes, max_input);
    if (!image) return image.error();
    Outcome<ImageFacts> facts = read_image_facts(*image);
    if (!facts) return facts.error();
    Outcome<ImageAttributes> attributes = read_image_attributes(*image);
    if (!attributes) return attributes.error();
    fields = info_fields(format, *facts, *attributes);
    return "";
  });
  return fields;
}

}  // namespace

// A usage mistake ends the command before the bundles are loaded, and a bundle problem ends it
// before a file is read. From then on a file that fails is reported and the loop goes on to the
// next; one such file is enough to make the final status kFailure.
Status run_info(const std::vector<std::string> &args) {
  Outcome<InfoArguments> parsed = parse_info_arguments(args);
  if (!parsed) return usage_error(parsed.error());
  if (std::string problem = load_family_bundles(); !problem.empty()) return fail(problem);
  bool failed = false;
  JsonValue::Array reports;
  for (const std::string &file : parsed->files) {
    std::string reason;
    std::vector<InfoField> fields = describe_file(file, parsed->max_input, reason);
    if (!reason.empty()) {
      failed = true;
      fail(input_name(file) + ": " + reason);
    } else if (parsed->json) {
      // Held until the loop ends, since the reports are written as one array; a failed file has no
      // entry in it.
      reports.push_back(info_object(file, fields));
    } else {
      std::cout << info_line(file, fields) << std::endl;
    }
  }
  if (parsed->json) {
    // Written even when no file could be reported, so a reader of the JSON then gets an empty
    // array instead of no output.
    write_json(std::cout, reports);
    std::cout << "\n";
  }
  // Output may still sit in the stream's buffer, so a write error can first show at this flush.
  if (!std::cout.flush()) return fail("cannot write the report");
  return failed ? kFailure : kSuccess;
}

}  // namespace qvx
