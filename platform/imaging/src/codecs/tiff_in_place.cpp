// Finding a TIFF page whose stored bytes are already the decoded bitmap's rows, so that a
// caller holding the file can use them without a copy.
#include <tiffio.h>

#include <algorithm>

#include "codecs/limits.hpp"
#include "codecs/tiff_page.hpp"
#include "codecs/tiff_profile.hpp"
#include "codecs/tiff_stream.hpp"
#include "imaging/codecs.hpp"

namespace imaging {
namespace {

using codec::TiffPage;

// Whether the decoder would copy the page's rows as they are stored and leave them upright.
bool StoredUpright(TIFF *tiff, const TiffPage &page) {
  if (page.compression != COMPRESSION_NONE || page.tiled ||
      !codec::tiff_rows_stored_as_bitmap(page))
    return false;
  if (page.orientation > ORIENTATION_TOPLEFT && page.orientation <= ORIENTATION_LEFTBOT)
    return false;
  // 16-bit samples are decoded in the machine's order, which is the file's unless swapped.
  return page.bits == 8 || TIFFIsByteSwapped(tiff) == 0;
}

// The offset of the first row when the strips follow one another, each holding exactly its
// rows, within the file; false otherwise.
bool ContiguousStrips(TIFF *tiff, const TiffPage &page, std::size_t row_bytes, std::size_t size,
                      std::size_t &offset) {
  std::uint32_t rows_per_strip = page.height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  if (rows_per_strip == 0) return false;
  if (rows_per_strip > page.height) rows_per_strip = page.height;
  const std::uint32_t strips = TIFFNumberOfStrips(tiff);
  if (strips != (page.height + rows_per_strip - 1) / rows_per_strip) return false;
  std::uint64_t expected = TIFFGetStrileOffset(tiff, 0);
  offset = std::size_t(expected);
  for (std::uint32_t s = 0; s < strips; ++s) {
    const std::uint32_t rows = std::min(rows_per_strip, page.height - s * rows_per_strip);
    const std::uint64_t bytes = std::uint64_t(rows) * row_bytes;
    if (TIFFGetStrileOffset(tiff, s) != expected || TIFFGetStrileByteCount(tiff, s) < bytes)
      return false;
    expected += bytes;
    if (expected > size) return false;
  }
  return true;
}

}  // namespace

bool tiff_pixels_in_place(const std::uint8_t *bytes, std::size_t size, Bitmap &shape,
                          std::size_t &offset) {
  if (sniff(bytes, size) != Format::TIFF) return false;
  codec::TiffMemory memory;
  memory.data = bytes;
  memory.size = size;
  codec::TiffHandle tiff = codec::open_tiff(memory, "r");
  if (tiff == nullptr) return false;
  TiffPage page;
  codec::describe_tiff_page(tiff.get(), page);
  if (!StoredUpright(tiff.get(), page) || !codec::check_dimensions(page.width, page.height))
    return false;
  const std::size_t row_bytes = std::size_t(page.width) * page.samples * (page.bits / 8);
  if (!ContiguousStrips(tiff.get(), page, row_bytes, size, offset)) return false;
  if (reinterpret_cast<std::uintptr_t>(bytes + offset) % (page.bits / 8) != 0) return false;
  Bitmap made;
  made.width = std::int32_t(page.width);
  made.height = std::int32_t(page.height);
  made.bits_per_sample = page.bits;
  made.samples_per_pixel = page.samples;
  made.has_alpha = page.alpha;
  made.premultiplied = page.alpha && page.first_extra == EXTRASAMPLE_ASSOCALPHA;
  made.model = page.colours == 1 ? ColorModel::Gray : ColorModel::RGB;
  made.bytes_per_row = std::int32_t(row_bytes);
  codec::read_tiff_resolution(tiff.get(), made);
  made.profile = codec::tiff_profile(tiff.get(), made.model);
  // One page only: the decoder reads every page of a chain.
  if (TIFFReadDirectory(tiff.get()) != 0) return false;
  shape = std::move(made);
  return true;
}

}  // namespace imaging
