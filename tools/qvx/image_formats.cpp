/*
 * One table, kFormats, answers all three lookups, by format, by extension and by opening bytes; a
 * new format needs its enumerator and a row there.
 */
#include "image_formats.hpp"

#include <array>

#include "paths.hpp"

namespace qvx {
namespace {

struct FormatRow {
  ImageFormat format;
  const char *name;
  std::array<const char *, 2> extensions;      // nil when a format has only one
  // Views and not C strings, because TIFF's marks contain a NUL byte: "MM\0*" is four bytes long
  // but would end after "MM".
  std::array<std::string_view, 4> signatures;  // empty ones unused
};

using namespace std::string_view_literals;

// TIFF in either byte order, classic (42) or BigTIFF (43).
const std::array<FormatRow, 5> kFormats{{
    {ImageFormat::Png, "PNG", {"png", nullptr}, {"\x89PNG\r\n\x1a\n"sv}},
    {ImageFormat::Jpeg, "JPEG", {"jpg", "jpeg"}, {"\xff\xd8\xff"sv}},
    {ImageFormat::Tiff, "TIFF", {"tif", "tiff"}, {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv}},
    {ImageFormat::Gif, "GIF", {"gif", nullptr}, {"GIF87a"sv, "GIF89a"sv}},
    {ImageFormat::Bmp, "BMP", {"bmp", nullptr}, {"BM"sv}},
}};

}  // namespace

const char *format_name(ImageFormat format) {
  for (const FormatRow &row : kFormats) {
    if (row.format == format) return row.name;
  }
  return "unknown";
}

std::optional<ImageFormat> format_from_extension(std::string_view extension) {
  std::string lower = ascii_lower(extension);
  for (const FormatRow &row : kFormats) {
    for (const char *candidate : row.extensions) {
      // The null test must come first, since a std::string cannot be compared with a null pointer.
      if (candidate != nullptr && lower == candidate) return row.format;
    }
  }
  return std::nullopt;
}

std::optional<ImageFormat> format_from_signature(std::string_view bytes) {
  for (const FormatRow &row : kFormats) {
    for (std::string_view signature : row.signatures) {
      // Every string starts with the empty one, so without the first test PNG's unused places
      // would claim any file.
      if (!signature.empty() && bytes.starts_with(signature)) return row.format;
    }
  }
  return std::nullopt;
}

}  // namespace qvx
