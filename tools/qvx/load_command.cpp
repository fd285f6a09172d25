// qvx load FILE|URL: an image loaded through "initWithContentsOfURL(url as string) as boolean",
// as a host program loads one from the network or disk, and what Cocoa made of it: the URL,
// the image's point size and each representation's pixel and point size.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bundle_loading.hpp"
#include "commands.hpp"
#include "fact_text.hpp"
#include "file_urls.hpp"
#include "image_facts.hpp"
#include "image_scope.hpp"
#include "input_limit.hpp"
#include "json_value.hpp"
#include "line_text.hpp"
#include "load_failure.hpp"
#include "paths.hpp"

namespace qvx {
namespace {

// "http://...", "file://...": a scheme of a letter then letters, digits, '+', '-' or '.', and
// "://".
bool is_url(const std::string &text) {
  std::size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  // The cast matters because char may be signed, and isalpha is undefined for the negative values
  // that bytes above 127 would give.
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// Why a file cannot be an image before Cocoa is asked; empty when it can be read.
std::string unreadable_reason(const std::string &path) {
  struct stat info {};
  // The || stops at the first call that fails, so errno still belongs to that call: a missing file
  // gives stat's reason, a file without read permission gives access's.
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0) {
    return std::strerror(errno);
  }
  // A folder passes both checks above, so it needs its own test to be refused here.
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return "";
}

void print_facts(const std::string &url, const ImageFacts &facts) {
  std::cout << escape_controls(url) << ": " << size_text(facts.width, facts.height, "points")
            << ", "
            << counted(static_cast<long long>(facts.representations.size()), "representation",
                       "representations")
            << "\n";
  for (std::size_t i = 0; i < facts.representations.size(); ++i) {
    const RepresentationFacts &rep = facts.representations[i];
    std::cout << "  representation " << i + 1 << ": "
              << size_text(rep.pixels_wide, rep.pixels_high, "pixels") << ", "
              << size_text(rep.width, rep.height, "points") << "\n";
  }
}

// Loads the URL into a new NSImageQVX and prints its facts; the reason it cannot, else empty.
std::string load_and_print(const std::string &url, const char *failed_reason) {
  // The return type is spelled out because the branches return both string literals and
  // std::string, from which a lambda cannot deduce one type.
  return run_in_image_scope([&]() -> std::string {
    host::Object image = host::Host::instance().make("NSImageQVX");
    if (!image) return "the host could not make an NSImageQVX object";
    host::String text = host::String::utf8(url);
    Outcome<bool> loaded =
        call_row<bool>(image, "initWithContentsOfURL(url as string) as boolean", text);
    // Two different failures: an error here means the row raised or the host ran short of memory,
    // while a plain false below means nothing was loaded, and only then is AppKit asked why.
    if (!loaded) return loaded.error();
    if (!*loaded) return last_load_failure(failed_reason);
    Outcome<ImageFacts> facts = read_image_facts(image);
    if (!facts) return facts.error();
    print_facts(url, *facts);
    return "";
  });
}

struct LoadArguments {
  std::string input;
  long timeout_ms = 0;               // --timeout; 0 keeps AppKit's
  unsigned long long max_bytes = 0;  // --max-input; 0 keeps AppKit's
};

// --timeout SECONDS: above 0, at most an hour.
bool parse_timeout(std::string_view text, long &ms) {
  double seconds = 0;
  const char *end = text.data() + text.size();
  std::from_chars_result parsed = std::from_chars(text.data(), end, seconds);
  // The whole text must be a number, so "5s" fails on parsed.ptr. Writing the test as !(seconds >
  // 0) also turns away "nan", for which every comparison is false; "inf" falls to the upper bound.
  if (parsed.ec != std::errc() || parsed.ptr != end || !(seconds > 0) || seconds > 3600) {
    return false;
  }
  // 1.5 gives 1500. A tiny value such as 0.0001 rounds to 0, which would mean "no time-out given",
  // so it is raised to 1 ms.
  ms = std::max(1L, std::lround(seconds * 1000));
  return true;
}

// Returns the complaint, or an empty string once the value is stored. A name other than --timeout
// is treated as --max-input, so the caller must have checked the name first.
std::string take_load_option(LoadArguments &a, std::string_view name, std::string_view value) {
  if (name == "--timeout") {
    if (!parse_timeout(value, a.timeout_ms)) {
      return "--timeout takes seconds above 0, at most 3600, not '" + std::string(value) + "'";
    }
    return "";
  }
  std::optional<uint64_t> limit = parse_input_limit(value);
  if (!limit) return input_limit_mistake(value);
  a.max_bytes = *limit;
  return "";
}

Outcome<LoadArguments> parse_load_arguments(const std::vector<std::string> &args) {
  using Result = Outcome<LoadArguments>;
  LoadArguments a;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Without '=' find gives npos and name is the whole argument; "--timeout=5" gives the name
    // "--timeout". The views point into args, which outlives them.
    std::string_view arg = args[i], name = arg.substr(0, arg.find('=')), value;
    bool known = name == "--timeout" || name == "--max-input";
    if (!known) {
      // A lone "-" is let through as an input, so that it gets its own message at the end instead
      // of "unknown option".
      if (arg.size() > 1 && arg[0] == '-') {
        return Result::fail("unknown option '" + args[i] + "' for load");
      }
      inputs.push_back(args[i]);
      continue;
    }
    if (name.size() < arg.size()) {
      value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed whatever it looks like, even with a leading '-'. When an
      // option is repeated, the last value stands.
      value = args[++i];
    } else {
      return Result::fail(std::string(name) + " needs a value");
    }
    if (std::string problem = take_load_option(a, name, value); !problem.empty()) {
      return Result::fail(problem);
    }
  }
  if (inputs.size() != 1) return Result::fail("load needs one file or URL");
  a.input = inputs[0];
  if (a.input == "-") return Result::fail("load reads a file or URL, not standard input");
  return Result::ok(std::move(a));
}

}  // namespace

// Nothing is loaded until the arguments are known to be good: mistakes in them end in usage_error,
// everything later in fail. A file path is checked and turned into a file URL first, so that both
// kinds of input take the same route through AppKit.
Status run_load(const std::vector<std::string> &args) {
  Outcome<LoadArguments> parsed = parse_load_arguments(args);
  if (!parsed) return usage_error(parsed.error());
  const std::string &input = parsed->input;
  std::string url = input;
  // For a URL the fallback reason has to cover both a failed transfer and bad data; for a file,
  // unreadable_reason has already ruled out the first, so it is narrowed below.
  const char *failed_reason = "could not be loaded, or is not an image";
  if (!is_url(input)) {
    if (std::string reason = unreadable_reason(input); !reason.empty()) {
      return fail(input + ": " + reason);
    }
    Outcome<std::string> made = file_url(input);
    if (!made) return fail(input + ": " + made.error());
    url = *made;
    failed_reason = "not an image";
  }
  // The bundles must come before the limits: set_load_limits looks only in an AppKit that is
  // already in the process and returns false without one.
  if (std::string problem = load_family_bundles(); !problem.empty()) return fail(problem);
  if (parsed->timeout_ms > 0 || parsed->max_bytes > 0) {
    // When just one option was given, the other is passed as 0, which leaves AppKit's own value in
    // place.
    if (!set_load_limits(parsed->timeout_ms, parsed->max_bytes)) {
      return fail("this AppKit does not let its load limits be set");
    }
  }
  if (std::string reason = load_and_print(url, failed_reason); !reason.empty()) {
    return fail(input + ": " + reason);
  }
  // The report may still sit in the stream's buffer, so a full disk can show up only at this
  // flush.
  if (!std::cout.flush()) return fail("cannot write the report");
  return kSuccess;
}

}  // namespace qvx
