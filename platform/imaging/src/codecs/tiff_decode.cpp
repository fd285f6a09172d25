// Every page of a TIFF file's directory chain (not SubIFDs). A chain that loops or breaks
// after a good page just ends there; a page whose pixels fail fails the file.
#include "codecs/limits.hpp"
#include "codecs/orientation.hpp"
#include "codecs/tiff.hpp"
#include "codecs/tiff_page.hpp"
#include "codecs/tiff_profile.hpp"
#include "codecs/tiff_stream.hpp"

namespace imaging::codec {

namespace {

// Pages one file may hold; their pixels together are bounded by the load's budget.
constexpr std::size_t kMaxPages = 1024;

double resolution(TIFF *tiff, ttag_t tag, std::uint16_t unit) {
  float value = 0;
  if (TIFFGetField(tiff, tag, &value) != 1 || !(value > 0) || unit == RESUNIT_NONE) return 72.0;
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

// The error for a page: our reason, then libtiff's own words when it gave any. Data that
// libtiff could not read from the file at all is a truncated file.
Error page_error(const TiffMemory &memory, Error why) {
  if (memory.read_past_end && why.kind == Failure::Damaged) why.kind = Failure::Truncated;
  if (!memory.first_error.empty() && memory.first_error != why.message)
    why.message += " (" + memory.first_error + ")";
  return why;
}

// Reads the current directory as one upright (when asked) page; gives its stated orientation.
Result<int> read_page(TIFF *tiff, TiffMemory &memory, DecodeJob &job, Bitmap &out) {
  memory.clear_errors();
  TiffPage page;
  describe_tiff_page(tiff, page);
  if (page.photometric == PHOTOMETRIC_SEPARATED) {
    page.cmyk_profile = tiff_profile(tiff, ColorModel::CMYK);
  }
  if (Result<> size = check_dimensions(page.width, page.height); !size) return size.error();
  Result<> read = page.colours > 0 ? read_tiff_direct(tiff, page, job.budget, out)
                                   : read_tiff_rgba(tiff, page, job.budget, out);
  // libtiff reports some damage (a bad fax code word, say) as an error yet still returns the
  // strip; an error while reading pixels fails the page either way.
  if (read && memory.failed) read = damaged("damaged image data");
  if (!read) return page_error(memory, std::move(read).error());
  read_tiff_resolution(tiff, out);
  Result<ProfileRef> profile = kept_tiff_profile(tiff, out.model, job.budget);
  if (!profile) return std::move(profile).error();
  out.profile = std::move(*profile);
  const int orientation = page.orientation >= 1 && page.orientation <= 8 ? page.orientation : 1;
  if (job.options.apply_orientation) {
    if (Result<> r = apply_orientation(out, orientation, job.budget); !r) return r.error();
  }
  return orientation;
}

}  // namespace

void read_tiff_resolution(TIFF *tiff, Bitmap &page) {
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  page.dpi_x = resolution(tiff, TIFFTAG_XRESOLUTION, unit);
  page.dpi_y = resolution(tiff, TIFFTAG_YRESOLUTION, unit);
  if (page.dpi_y == 72.0 && page.dpi_x != 72.0) page.dpi_y = page.dpi_x;
}

Result<> decode_tiff(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.tiff"); !r) return r;
  TiffMemory memory;
  memory.data = bytes;
  memory.size = size;
  TiffHandle tiff = open_tiff(memory, "r");
  if (tiff == nullptr) {
    return page_error(memory, damaged(memory.first_error.empty() ? "cannot read the header"
                                                                 : memory.first_error));
  }
  do {
    if (out.pages.size() == kMaxPages) {
      return failure(Failure::TooManyPages,
                     "too many pages (more than " + std::to_string(kMaxPages) + ")");
    }
    Bitmap page;
    Result<int> orientation = read_page(tiff.get(), memory, job, page);
    if (!orientation) return orientation.error();
    if (out.pages.empty()) out.orientation = *orientation;
    out.pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tiff.get()) != 0);
  return {};
}

}  // namespace imaging::codec
