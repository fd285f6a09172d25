// Telling formats apart by their first bytes, as every decoder's own signature check would.
#include <cstring>

#include "imaging/codecs.hpp"

namespace imaging {

namespace {

// `length` bytes at `offset`; a part of no length always matches.
struct Part {
  const char *bytes = nullptr;
  std::size_t length = 0;
  std::size_t offset = 0;

  bool in(const std::uint8_t *data, std::size_t size) const {
    if (length == 0) return true;
    return size >= offset && size - offset >= length &&
           std::memcmp(data + offset, bytes, length) == 0;
  }
};

struct Signature {
  Format format;
  Part first;
  Part second = {};
};

constexpr Signature kSignatures[] = {
    {Format::PNG, {"\x89PNG\r\n\x1a\n", 8}},
    {Format::JPEG, {"\xff\xd8\xff", 3}},
    {Format::GIF, {"GIF87a", 6}},
    {Format::GIF, {"GIF89a", 6}},
    {Format::TIFF, {"II*\0", 4}},
    {Format::TIFF, {"MM\0*", 4}},
    {Format::TIFF, {"II+\0", 4}},
    {Format::TIFF, {"MM\0+", 4}},  // BigTIFF
    {Format::BMP, {"BM", 2}},
    {Format::WebP, {"RIFF", 4}, {"WEBP", 4, 8}},  // the chunk size between
    // HEIF: the ftyp box's major brand, for HEVC stills and sequences and the generic brands.
    {Format::HEIF, {"ftypheic", 8, 4}},
    {Format::HEIF, {"ftypheix", 8, 4}},
    {Format::HEIF, {"ftypheim", 8, 4}},
    {Format::HEIF, {"ftypheis", 8, 4}},
    {Format::HEIF, {"ftyphevc", 8, 4}},
    {Format::HEIF, {"ftyphevx", 8, 4}},
    {Format::HEIF, {"ftypmif1", 8, 4}},
    {Format::HEIF, {"ftypmsf1", 8, 4}},
};

}  // namespace

const char *format_name(Format format) {
  switch (format) {
    case Format::PNG:
      return "PNG";
    case Format::JPEG:
      return "JPEG";
    case Format::GIF:
      return "GIF";
    case Format::TIFF:
      return "TIFF";
    case Format::BMP:
      return "BMP";
    case Format::HEIF:
      return "HEIF";
    case Format::WebP:
      return "WebP";
    case Format::None:
      break;
  }
  return "none";
}

Format sniff(const std::uint8_t *bytes, std::size_t size) {
  if (bytes == nullptr) return Format::None;
  for (const Signature &s : kSignatures) {
    if (s.first.in(bytes, size) && s.second.in(bytes, size)) return s.format;
  }
  return Format::None;
}

}  // namespace imaging
