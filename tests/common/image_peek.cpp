/*
 * Reads resolution, compression and pixel rows straight from the bytes of encoded files.
 * FileResolution picks a reader by the file's first bytes, and the TIFF readers find a tag's entry
 * first and then read its value in the file's own byte order. The integer readers check no bounds,
 * so their callers compare offsets with the file size beforehand.
 */
#include "image_peek.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qvxtest {
namespace {

// Goes from the last byte to the first, so the first ends up lowest: bytes 34 12 (hex) give
// 0x1234. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
uint32_t Little(const std::string &bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

uint32_t Big(const std::string &bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Divides pixels per metre into dots per inch: 2835 / 39.37 is about 72.
constexpr double kInchesPerMetre = 1 / 0.0254;

bool IsTiff(const std::string &file) {
  using namespace std::string_view_literals;
  // The sv literals keep their zero byte, so all four bytes of the head are compared.
  std::string_view head = std::string_view(file).substr(0, 4);
  return file.size() >= 8 && (head == "II*\0"sv || head == "MM\0*"sv);
}

uint32_t TiffWord(const std::string &file, std::size_t at, int size) {
  return file[0] == 'I' ? Little(file, at, size) : Big(file, at, size);
}

// Where the entry of a tag of the first page is in the file; 0 when there is none.
std::size_t TiffEntry(const std::string &file, uint32_t tag) {
  // The word at byte 4 is the offset of the first directory: a two-byte count, then entries of 12
  // bytes. With the directory at 8, the second entry starts at 8 + 2 + 12 = 22. The loop stops
  // before an entry that would run past the end of the file.
  std::size_t ifd = TiffWord(file, 4, 4);
  if (ifd + 2 > file.size()) return 0;
  std::size_t entries = TiffWord(file, ifd, 2);
  for (std::size_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= file.size(); ++i) {
    std::size_t entry = ifd + 2 + 12 * i;
    if (TiffWord(file, entry, 2) == tag) return entry;
  }
  return 0;
}

// A RATIONAL tag's value; nil when it is missing or out of the file.
std::optional<double> TiffRational(const std::string &file, uint32_t tag) {
  std::size_t entry = TiffEntry(file, tag);
  // Type 5 is RATIONAL, two 32-bit numbers that do not fit in the entry, so its last four bytes
  // hold their offset instead.
  if (entry == 0 || TiffWord(file, entry + 2, 2) != 5) return std::nullopt;
  std::size_t at = TiffWord(file, entry + 8, 4);
  if (at + 8 > file.size()) return std::nullopt;
  uint32_t denominator = TiffWord(file, at + 4, 4);
  if (denominator == 0) return std::nullopt;
  return double(TiffWord(file, at, 4)) / denominator;
}

std::optional<Dpi> TiffResolution(const std::string &file) {
  std::optional<double> x = TiffRational(file, 282), y = TiffRational(file, 283);
  if (!x || !y) return std::nullopt;
  return Dpi{*x, *y};
}

// The pHYs chunk, wherever it is among the chunks before the image data.
std::optional<Dpi> PngResolution(const std::string &file) {
  for (std::size_t at = 8; at + 12 <= file.size();) {
    uint32_t length = Big(file, at, 4);
    std::string type = file.substr(at + 4, 4);
    if (type == "pHYs" && length == 9 && at + 17 <= file.size()) {
      if (file[at + 16] != 1) return std::nullopt;  // no unit: an aspect ratio only
      return Dpi{Big(file, at + 8, 4) / kInchesPerMetre, Big(file, at + 12, 4) / kInchesPerMetre};
    }
    if (type == "IDAT") return std::nullopt;
    // Length, type and checksum take 12 bytes besides the data: a 13-byte IHDR at 8 leads to the
    // next chunk at 33.
    at += 12 + std::size_t(length);
  }
  return std::nullopt;
}

std::optional<Dpi> JfifResolution(const std::string &file) {
  if (file.size() < 18 || file.compare(6, 5, std::string("JFIF\0", 5)) != 0) return std::nullopt;
  double x = Big(file, 14, 2), y = Big(file, 16, 2);
  if (file[13] == 1) return Dpi{x, y};
  // Unit 2 is dots per centimetre: 100 becomes 254 per inch.
  if (file[13] == 2) return Dpi{x * 2.54, y * 2.54};
  return std::nullopt;
}

}  // namespace

std::optional<Dpi> FileResolution(const std::string &file) {
  if (file.starts_with("\x89PNG")) return PngResolution(file);
  if (file.starts_with("\xff\xd8")) return JfifResolution(file);
  if (IsTiff(file)) return TiffResolution(file);
  if (file.size() >= 54 && file.starts_with("BM")) {
    return Dpi{Little(file, 38, 4) / kInchesPerMetre, Little(file, 42, 4) / kInchesPerMetre};
  }
  return std::nullopt;
}

std::optional<BmpRows> ReadBmpRows(const std::string &file) {
  if (file.size() < 54 || file.compare(0, 2, "BM") != 0) return std::nullopt;
  uint32_t offset = Little(file, 10, 4), compression = Little(file, 30, 4);
  int32_t width = static_cast<int32_t>(Little(file, 18, 4));
  int32_t height = static_cast<int32_t>(Little(file, 22, 4));
  int bits = static_cast<int>(Little(file, 28, 2));
  if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3) || width <= 0) {
    return std::nullopt;
  }
  BmpRows bmp{width, std::abs(height), bits / 8, {}};
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
  // bytes, of which substr keeps 9.
  std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // With all the rows inside the file, no substr below comes out short.
  if (offset + stride * bmp.height > file.size()) return std::nullopt;
  for (int y = 0; y < bmp.height; ++y) {
    int stored = height > 0 ? bmp.height - 1 - y : y;  // positive heights are stored bottom up
    bmp.rows.push_back(file.substr(offset + stride * stored,
                                   static_cast<std::size_t>(width) * bmp.bytes_per_pixel));
  }
  return bmp;
}

std::optional<int> TiffCompression(const std::string &file) {
  if (!IsTiff(file)) return std::nullopt;
  std::size_t entry = TiffEntry(file, 259);
  if (entry == 0) return std::nullopt;
  // A SHORT sits at the start of the value field in either byte order, so two bytes are read, not
  // four.
  return static_cast<int>(TiffWord(file, entry + 8, 2));  // a SHORT
}

int LargestByteDifference(const std::string &a, const std::string &b) {
  int largest = 0;
  // Stops at the shorter string; extra bytes do not count, and an empty one gives 0.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int d = std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    if (d > largest) largest = d;
  }
  return largest;
}

}  // namespace qvxtest
