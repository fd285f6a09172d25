/*
 * Keeps one table of image formats and answers questions about them by walking it from the top: by
 * format for the name and whether it can be written, by extension, or by the bytes a file opens
 * with. The first matching row wins. The table is constant, so the functions share no changing
 * state and need no order of calls.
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
  std::array<std::string_view, 4> signatures;  // empty ones unused
  std::size_t signature_at = 0;                // where the signatures stand in the file
  bool writable = true;
};

using namespace std::string_view_literals;

// TIFF in either byte order, classic (42) or BigTIFF (43).
// WebP: "WEBP" after "RIFF" and the chunk size; HEIF: the ftyp box's usual brands.
const std::array<FormatRow, 7> kFormats{{
    {ImageFormat::Png, "PNG", {"png", nullptr}, {"\x89PNG\r\n\x1a\n"sv}},
    {ImageFormat::Jpeg, "JPEG", {"jpg", "jpeg"}, {"\xff\xd8\xff"sv}},
    {ImageFormat::Tiff, "TIFF", {"tif", "tiff"}, {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv}},
    {ImageFormat::Gif, "GIF", {"gif", nullptr}, {"GIF87a"sv, "GIF89a"sv}},
    {ImageFormat::Bmp, "BMP", {"bmp", nullptr}, {"BM"sv}},
    {ImageFormat::Heif,
     "HEIF",
     {"heic", "heif"},
     {"ftypheic"sv, "ftypheix"sv, "ftypmif1"sv, "ftypmsf1"sv},
     4,
     false},
    {ImageFormat::Webp, "WebP", {"webp", nullptr}, {"WEBP"sv}, 8, false},
}};

const FormatRow *row_of(ImageFormat format) {
  for (const FormatRow &row : kFormats) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

}  // namespace

const char *format_name(ImageFormat format) {
  const FormatRow *row = row_of(format);
  return row != nullptr ? row->name : "unknown";
}

bool writable(ImageFormat format) {
  const FormatRow *row = row_of(format);
  return row != nullptr && row->writable;
}

std::string cannot_write(ImageFormat format, const std::string &output) {
  return std::string(format_name(format)) + " files can be read but not written ('" + output +
         "'): write .png, .jpg, .jpeg, .tif, .tiff, .gif or .bmp";
}

std::optional<ImageFormat> format_from_extension(std::string_view extension) {
  std::string lower = ascii_lower(extension);
  for (const FormatRow &row : kFormats) {
    for (const char *candidate : row.extensions) {
      // The null test has to come first, since comparing a string with a null pointer is
      // undefined.
      if (candidate != nullptr && lower == candidate) return row.format;
    }
  }
  return std::nullopt;
}

std::optional<ImageFormat> format_from_signature(std::string_view bytes) {
  for (const FormatRow &row : kFormats) {
    for (std::string_view signature : row.signatures) {
      // An unused signature slot is empty and would match whatever the bytes are, so it is
      // skipped. The size test keeps substr from throwing on input shorter than the offset: WebP
      // is looked for at byte 8, so 5 bytes stop here, while exactly 8 leave an empty rest that
      // matches nothing.
      if (!signature.empty() && bytes.size() >= row.signature_at &&
          bytes.substr(row.signature_at).starts_with(signature)) {
        return row.format;
      }
    }
  }
  return std::nullopt;
}

}  // namespace qvx
