// qvx load FILE|URL: an image loaded through "initWithContentsOfURL(url as string) as boolean",
// as a host program loads one from the network or disk, and what Cocoa made of it: the URL,
// the image's point size and each representation's pixel and point size.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "bundle_loading.hpp"
#include "commands.hpp"
#include "fact_text.hpp"
#include "image_facts.hpp"
#include "image_scope.hpp"
#include "json_value.hpp"

namespace qvx {
namespace {

// "http://...", "file://...": a scheme of a letter then letters, digits, '+', '-' or '.', and
// "://".
bool is_url(const std::string &text) {
  std::size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// The path's bytes with everything but unreserved characters and '/' percent-encoded.
std::string percent_encoded(const std::string &path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The file URL of a path, made absolute against the working folder.
Outcome<std::string> file_url(const std::string &path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return Outcome<std::string>::fail(std::strerror(errno));
    absolute = std::string(cwd) + "/" + path;
  }
  return Outcome<std::string>::ok("file://" + percent_encoded(absolute));
}

// Why a file cannot be an image before Cocoa is asked; empty when it can be read.
std::string unreadable_reason(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0) {
    return std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return "";
}

void print_facts(const std::string &url, const ImageFacts &facts) {
  std::cout << url << ": " << size_text(facts.width, facts.height, "points") << ", "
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
  return run_in_image_scope([&]() -> std::string {
    host::Object image = host::Host::instance().make("NSImageQVX");
    if (!image) return "the host could not make an NSImageQVX object";
    host::String text = host::String::utf8(url);
    Outcome<bool> loaded =
        call_row<bool>(image, "initWithContentsOfURL(url as string) as boolean", text);
    if (!loaded) return loaded.error();
    if (!*loaded) return failed_reason;
    Outcome<ImageFacts> facts = read_image_facts(image);
    if (!facts) return facts.error();
    print_facts(url, *facts);
    return "";
  });
}

}  // namespace

Status run_load(const std::vector<std::string> &args) {
  if (args.size() != 1) return usage_error("load needs one file or URL");
  const std::string &input = args[0];
  if (input.size() > 1 && input[0] == '-') {
    return usage_error("unknown option '" + input + "' for load");
  }
  if (input == "-") return usage_error("load reads a file or URL, not standard input");
  std::string url = input;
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
  if (std::string problem = load_family_bundles(); !problem.empty()) return fail(problem);
  if (std::string reason = load_and_print(url, failed_reason); !reason.empty()) {
    return fail(input + ": " + reason);
  }
  if (!std::cout.flush()) return fail("cannot write the report");
  return kSuccess;
}

}  // namespace qvx
