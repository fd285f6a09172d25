/*
 * Splits paths purely as text, without looking at the disk, apart from asking the system where the
 * running program is. The stem and extension are both cut from the last component at the same dot,
 * so a dot in a folder's name never counts.
 */
#include "paths.hpp"

#include <unistd.h>

#include <cctype>

namespace qvx {
namespace {

// The position of the extension's dot in a name, or npos; a leading dot starts no extension.
std::size_t extension_dot(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string folder_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string_view name_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string stem_of(std::string_view path) {
  std::string_view name = name_of(path);
  // With no extension the dot is npos, and substr then keeps the whole name.
  return std::string(name.substr(0, extension_dot(name)));
}

std::string extension_of(std::string_view path) {
  std::string_view name = name_of(path);
  std::size_t dot = extension_dot(name);
  return dot == std::string_view::npos ? "" : ascii_lower(name.substr(dot + 1));
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string program_install_folder() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length:
  // "/opt/q/bin/qvx" gives "/opt/q".
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "..";
  return folder_of(folder_of(std::string(path, static_cast<std::size_t>(n))));
}

}  // namespace qvx
