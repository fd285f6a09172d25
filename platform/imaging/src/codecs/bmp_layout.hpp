// What a BMP file's headers say, checked: the parts of the BMP decoder that read the headers,
// the palette and the bit fields, and the parts that read pixels, meet here.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/byte_io.hpp"

namespace imaging::codec {

enum class BmpEncoding { Indexed, Bgr24, BitFields, Rle8, Rle4, Embedded };

// One bit field: where it sits in a 16 or 32-bit pixel and how wide it is.
struct BmpField {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  std::uint8_t extract(std::uint32_t pixel) const;  // scaled to 0..255
};

struct BmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool top_down = false;
  int bit_count = 0;
  BmpEncoding encoding = BmpEncoding::Indexed;
  BmpField fields[4];               // red, green, blue, alpha (alpha.bits 0: none)
  std::uint32_t palette[256] = {};  // 0x00RRGGBB
  int palette_size = 0;
  std::uint64_t pixel_offset = 0;
  std::uint64_t pixel_bytes = 0;  // the stored image size, for embedded streams (0: to the end)
  double dpi_x = 72.0;
  double dpi_y = 72.0;

  bool has_alpha() const { return fields[3].bits > 0; }
  // The colour of palette index i; black for indices beyond the palette.
  std::uint32_t colour(unsigned i) const { return int(i) < palette_size ? palette[i] : 0; }
};

// Reads and checks the headers, bit fields and palette.
Result<BmpLayout> read_bmp_layout(const ByteReader &file);

}  // namespace imaging::codec
