/*
 * Builds a file URL by resolving the path's folder through the file system, then joining the name
 * to it and percent-encoding the result byte by byte.
 */
#include "file_urls.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "paths.hpp"

namespace qvx {
namespace {

// The path's bytes with everything but unreserved characters and '/' percent-encoded.
std::string percent_encoded(const std::string &path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: isalnum and the kHex index both need values from 0 to 255. A space
  // (0x20) becomes "%20".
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

}  // namespace

Outcome<std::string> file_url(const std::string &path) {
  char *folder = realpath(folder_of(path).c_str(), nullptr);
  if (folder == nullptr) return Outcome<std::string>::fail(std::strerror(errno));
  std::string absolute = folder;
  std::free(folder);
  std::string name(name_of(path));
  if (name == "." || name == "..") return Outcome<std::string>::fail(std::strerror(EISDIR));
  // The root folder already ends in a slash, and a second one is avoided.
  if (!absolute.ends_with('/')) absolute += '/';
  return Outcome<std::string>::ok("file://" + percent_encoded(absolute + name));
}

}  // namespace qvx
