// Every page of a TIFF file's directory chain (not SubIFDs). A chain that loops or breaks
// after a good page just ends there; a page whose pixels fail fails the file.
#include "codecs/limits.hpp"
#include "codecs/orientation.hpp"
#include "codecs/tiff.hpp"
#include "codecs/tiff_page.hpp"
#include "codecs/tiff_stream.hpp"

namespace imaging::codec {

namespace {

constexpr const char *kPrefix = "TIFF";
// Bounds on the whole file, beyond the per-page pixel limit: a chain of huge pages could
// otherwise take every byte of a 32-bit process.
constexpr std::size_t kMaxPages = 1024;
constexpr std::uint64_t kMaxTotalBytes = std::uint64_t(1) << 30;

double resolution(TIFF *tiff, ttag_t tag, std::uint16_t unit) {
  float value = 0;
  if (TIFFGetField(tiff, tag, &value) != 1 || !(value > 0) || unit == RESUNIT_NONE) return 72.0;
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

void read_resolution(TIFF *tiff, Bitmap &page) {
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  page.dpi_x = resolution(tiff, TIFFTAG_XRESOLUTION, unit);
  page.dpi_y = resolution(tiff, TIFFTAG_YRESOLUTION, unit);
  if (page.dpi_y == 72.0 && page.dpi_x != 72.0) page.dpi_y = page.dpi_x;
}

// The error for a page: our reason, then libtiff's own words when it gave any.
bool page_fail(TiffMemory &memory, const std::string &why, Error *error) {
  if (memory.first_error.empty() || memory.first_error == why) return fail(error, kPrefix, why);
  return fail(error, kPrefix, why + " (" + memory.first_error + ")");
}

bool read_page(TIFF *tiff, TiffMemory &memory, const DecodeOptions &options, Bitmap &out,
               int &orientation, Error *error) {
  memory.clear_errors();
  TiffPage page;
  describe_tiff_page(tiff, page);
  if (!check_dimensions(kPrefix, page.width, page.height, error)) return false;
  std::string why;
  bool read = page.colours > 0 ? read_tiff_direct(tiff, page, out, why)
                               : read_tiff_rgba(tiff, page, out, why);
  // libtiff reports some damage (a bad fax code word, say) as an error yet still returns the
  // strip; an error while reading pixels fails the page either way.
  if (read && memory.failed) {
    why = "damaged image data";
    read = false;
  }
  if (!read) return page_fail(memory, why, error);
  read_resolution(tiff, out);
  orientation = page.orientation >= 1 && page.orientation <= 8 ? page.orientation : 1;
  if (options.apply_orientation && !apply_orientation(out, orientation, error)) {
    return fail(error, kPrefix, error != nullptr ? error->message : "out of memory");
  }
  return true;
}

}  // namespace

bool decode_tiff(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options,
                 Decoded &out, Error *error) {
  if (fault_fires("imaging.decode.tiff", kPrefix, error)) return false;
  TiffMemory memory;
  memory.data = bytes;
  memory.size = size;
  TiffHandle tiff = open_tiff(memory, "r");
  if (tiff == nullptr) {
    return fail(error, kPrefix,
                memory.first_error.empty() ? "cannot read the header" : memory.first_error);
  }
  std::uint64_t total = 0;
  do {
    if (out.pages.size() == kMaxPages) return fail(error, kPrefix, "too many pages");
    Bitmap page;
    int orientation = 1;
    if (!read_page(tiff.get(), memory, options, page, orientation, error)) return false;
    total += page.byte_size();
    if (total > kMaxTotalBytes) return fail(error, kPrefix, "pages too large in total");
    if (out.pages.empty()) out.orientation = orientation;
    out.pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tiff.get()) != 0);
  return true;
}

}  // namespace imaging::codec
