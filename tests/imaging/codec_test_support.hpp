// Helpers shared by the codec tests: the corpus on disk, hand-made file fragments, and pixel
// reads that do not depend on a bitmap's sample layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap.hpp"
#include "imaging/codecs.hpp"
#include "made_photos.hpp"

namespace codec_test {

// $QVX_CORPUS, or ../shared/corpus from the project root (the tests' working directory).
std::string corpus_dir();

// The bytes of a corpus file (empty when it cannot be read).
std::vector<std::uint8_t> corpus_file(const std::string &relative_path);

// Decodes a corpus file with the given options; fails the test when it does not decode.
imaging::Decoded decode_corpus(const std::string &relative_path,
                               const imaging::DecodeOptions &options = {});

// Checks the facts every decoded page promises: pixels present, rows as wide as the shape says.
void expect_well_formed(const imaging::Bitmap &bitmap);

struct Rgba {
  std::uint32_t r, g, b, a;  // 16-bit scale (0..65535), straight alpha
  bool operator==(const Rgba &) const = default;
};

// The pixel at (x, y) of a grey, RGB or CMYK bitmap of any depth, as 16-bit RGBA.
Rgba pixel(const imaging::Bitmap &bitmap, std::int32_t x, std::int32_t y);

// The largest difference of any sample, over the whole image, on the 16-bit scale; the images
// must have the same size.
std::uint32_t max_difference(const imaging::Bitmap &a, const imaging::Bitmap &b);

// A PNG chunk: length, type, data and CRC.
std::vector<std::uint8_t> png_chunk(const char type[4], const std::vector<std::uint8_t> &data);

// A PNG signature and an IHDR chunk for the given header fields (no image data follows).
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, int bit_depth,
                                     int colour_type);

// A whole PNG: header, the given extra chunks before the image data, the scanlines (each with
// its filter byte) in one stored zlib stream, and IEND.
std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height, int bit_depth,
                                   int colour_type,
                                   const std::vector<std::vector<std::uint8_t>> &chunks,
                                   const std::vector<std::uint8_t> &scanlines);

using TiffEntry = qvxtest::TiffEntry;

// A little-endian single-strip, uncompressed 8-bit grey TIFF of the given size and pixels,
// with extra entries (sorted by tag among the built-in ones by tiff_file itself).
std::vector<std::uint8_t> tiff_file(std::uint32_t width, std::uint32_t height,
                                    std::vector<TiffEntry> extra,
                                    const std::vector<std::uint8_t> &pixels);

// A big-endian 32-bit field, for building chunks.
void put_be32(std::vector<std::uint8_t> &out, std::uint32_t v);

}  // namespace codec_test
