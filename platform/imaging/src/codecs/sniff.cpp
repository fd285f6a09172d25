// Telling formats apart by their first bytes, as every decoder's own signature check would.
#include <cstring>

#include "imaging/codecs.hpp"

namespace imaging {

namespace {

// The length is stored because the TIFF signatures contain zero bytes: strlen would give 3 for
// "II*\0", not 4.
struct Signature {
  Format format;
  const char *bytes;
  std::size_t length;
};

// No entry is a prefix of another, so their order does not affect the result.
constexpr Signature kSignatures[] = {
    {Format::PNG, "\x89PNG\r\n\x1a\n", 8},
    {Format::JPEG, "\xff\xd8\xff", 3},
    {Format::GIF, "GIF87a", 6},
    {Format::GIF, "GIF89a", 6},
    {Format::TIFF, "II*\0", 4},
    {Format::TIFF, "MM\0*", 4},
    {Format::TIFF, "II+\0", 4},
    {Format::TIFF, "MM\0+", 4},  // BigTIFF
    {Format::BMP, "BM", 2},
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
    case Format::None:
      break;
  }
  return "none";
}

// Only the leading bytes are compared, so a match does not mean the file will decode. Checking the
// length first keeps memcmp within short input.
Format sniff(const std::uint8_t *bytes, std::size_t size) {
  if (bytes == nullptr) return Format::None;
  for (const Signature &s : kSignatures) {
    if (size >= s.length && std::memcmp(bytes, s.bytes, s.length) == 0) return s.format;
  }
  return Format::None;
}

}  // namespace imaging
