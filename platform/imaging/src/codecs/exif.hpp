// The facts of an EXIF block that decoders honour: the orientation and the resolution. JPEG
// carries the block in APP1 ("Exif\0\0" and a TIFF structure); WebP and HEIF carry the TIFF
// structure alone, which exif_block() turns into the APP1 form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging::codec {

// The APP1 form of an EXIF block given with or without its "Exif\0\0" header; empty when the
// bytes are not a TIFF structure either way.
std::vector<std::uint8_t> exif_block(const std::uint8_t *bytes, std::size_t size);

// The orientation (1..8) that an APP1 payload states; 1 when it states none or cannot be read.
int exif_orientation(const std::uint8_t *payload, std::size_t size);

// The resolution in dots per inch that an APP1 payload states (X and Y resolution, inches or
// centimetres); false, leaving the values alone, when it states none or a nonsensical one.
bool exif_resolution(const std::uint8_t *payload, std::size_t size, double &dpi_x, double &dpi_y);

}  // namespace imaging::codec
