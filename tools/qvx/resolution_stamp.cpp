#include "resolution_stamp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace qvx {
namespace {

constexpr double kMetresPerInch = 0.0254;

void put_big16(std::string &bytes, std::size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value >> 8 & 0xff);
  bytes[at + 1] = static_cast<char>(value & 0xff);
}

void put_little32(std::string &bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

uint32_t little32(const std::string &bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

uint32_t rounded(double value, double largest) {
  return static_cast<uint32_t>(std::clamp(std::round(value), 1.0, largest));
}

// SOI, then APP0: length, "JFIF\0", version (2 bytes), units, X density, Y density.
bool stamp_jfif(std::string &bytes, Resolution dpi) {
  using namespace std::string_view_literals;
  if (bytes.size() < 18 || std::string_view(bytes).substr(0, 4) != "\xff\xd8\xff\xe0"sv ||
      std::string_view(bytes).substr(6, 5) != "JFIF\0"sv) {
    return false;
  }
  bytes[13] = 1;  // dots per inch
  put_big16(bytes, 14, rounded(dpi.x, 65535));
  put_big16(bytes, 16, rounded(dpi.y, 65535));
  return true;
}

// The file header (14 bytes), then the info header: size, width, height, planes, bits,
// compression, image size, X and Y pixels per metre.
bool stamp_bmp(std::string &bytes, Resolution dpi) {
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || little32(bytes, 14) < 40) {
    return false;
  }
  put_little32(bytes, 38, rounded(dpi.x / kMetresPerInch, INT32_MAX));
  put_little32(bytes, 42, rounded(dpi.y / kMetresPerInch, INT32_MAX));
  return true;
}

}  // namespace

bool drawn_over_white(ImageFormat format) {
  return format == ImageFormat::Jpeg || format == ImageFormat::Bmp;
}

bool stamp_resolution(std::string &bytes, ImageFormat format, Resolution dpi) {
  if (format == ImageFormat::Jpeg) return stamp_jfif(bytes, dpi);
  if (format == ImageFormat::Bmp) return stamp_bmp(bytes, dpi);
  return false;
}

}  // namespace qvx
