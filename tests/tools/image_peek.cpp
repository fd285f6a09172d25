/*
 * Reads just enough of BMP and TIFF files, straight from their bytes, for tests to check what was
 * written. ReadBmpRows returns pixel rows from the top down, ready for LargestByteDifference, and
 * TiffCompression finds one tag in the first directory. Both return nullopt for input they do not
 * handle. Little and Big do not check bounds, so their callers compare offsets with the file size
 * first.
 */
#include "image_peek.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tooltest {
namespace {

uint32_t Little(const std::string &bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // The cast matters where char is signed: a byte of 0x80 would otherwise widen to 0xFFFFFF80
    // and overwrite the bytes already gathered.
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

}  // namespace

std::optional<BmpRows> ReadBmpRows(const std::string &file) {
  // 54 bytes are the 14-byte file header and a 40-byte info header, which covers every field read
  // below.
  if (file.size() < 54 || file.compare(0, 2, "BM") != 0) return std::nullopt;
  uint32_t offset = Little(file, 10, 4), compression = Little(file, 30, 4);
  int32_t width = static_cast<int32_t>(Little(file, 18, 4));
  int32_t height = static_cast<int32_t>(Little(file, 22, 4));
  int bits = static_cast<int>(Little(file, 28, 2));
  if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3) || width <= 0) {
    return std::nullopt;
  }
  BmpRows bmp{width, std::abs(height), bits / 8, {}};
  // Stored rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 +
  // 31) / 32 * 4 gives 12 bytes for 9 bytes of pixels. The padding is left out of the rows
  // returned.
  std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if (offset + stride * bmp.height > file.size()) return std::nullopt;
  for (int y = 0; y < bmp.height; ++y) {
    int stored = height > 0 ? bmp.height - 1 - y : y;  // positive heights are stored bottom up
    bmp.rows.push_back(file.substr(offset + stride * stored,
                                   static_cast<std::size_t>(width) * bmp.bytes_per_pixel));
  }
  return bmp;
}

std::optional<int> TiffCompression(const std::string &file) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte in each mark; as plain C strings they would end there.
  std::string_view head = std::string_view(file).substr(0, 4);
  if (file.size() < 8 || (head != "II*\0"sv && head != "MM\0*"sv)) return std::nullopt;
  auto word = [&](std::size_t at, int size) {
    return file[0] == 'I' ? Little(file, at, size) : Big(file, at, size);
  };
  std::size_t ifd = word(4, 4);
  if (ifd + 2 > file.size()) return std::nullopt;
  std::size_t entries = word(ifd, 2);
  // Entries are 12 bytes each, after a 2-byte count. The size test ends the loop at the first
  // entry that would run past the file, whatever the count says.
  for (std::size_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= file.size(); ++i) {
    std::size_t entry = ifd + 2 + 12 * i;
    // 259 is the Compression tag. A SHORT sits in the first two bytes of the 4-byte value field in
    // either byte order, so two bytes are read, not four.
    if (word(entry, 2) == 259) return static_cast<int>(word(entry + 8, 2));  // a SHORT
  }
  return std::nullopt;
}

int LargestByteDifference(const std::string &a, const std::string &b) {
  int largest = 0;
  // Compares only as far as the shorter string goes; a difference in length is not reported. The
  // bytes are taken as unsigned, so 0xFF against 0x01 differs by 254, not 2.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int d = std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    if (d > largest) largest = d;
  }
  return largest;
}

}  // namespace tooltest
