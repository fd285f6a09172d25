// EXIF facts read with libexif from an APP1 payload.
#include "codecs/exif.hpp"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace imaging::codec {

namespace {

// The literal also carries an implicit terminating zero, so its array is 7 bytes long; comparisons
// and copies use the size below instead of sizeof.
constexpr char kExifHeader[] = "Exif\0\0";
constexpr std::size_t kExifHeaderSize = 6;
// Where the orientation and resolution live, IFD0, starts within the first bytes; libexif
// takes at most an APP1 segment's worth.
constexpr std::size_t kMaxPayload = 0xffff;

struct ExifRelease {
  void operator()(ExifData *data) const { exif_data_unref(data); }
};
using ExifHandle = std::unique_ptr<ExifData, ExifRelease>;

// The payload's tags as stored: libexif would otherwise add missing entries and rewrite others.
ExifHandle load(const std::uint8_t *payload, std::size_t size) {
  // A bare TIFF structure has to go through exif_block() first, since libexif looks for the Exif
  // header at the start of the data.
  if (payload == nullptr || size < kExifHeaderSize) return nullptr;
  ExifHandle data(exif_data_new());
  if (data == nullptr) return nullptr;
  // Has to precede the load, because libexif applies this option while loading.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // Clamping before the cast keeps a large size from wrapping: 100000 bytes are passed as 65535.
  exif_data_load_data(data.get(), payload,
                      static_cast<unsigned int>(size < kMaxPayload ? size : kMaxPayload));
  return data;
}

// The entry belongs to `data`, so it must not be used once the handle is gone.
ExifEntry *ifd0_entry(const ExifHandle &data, ExifTag tag, ExifFormat format) {
  ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
  // The exif_get_* readers take a bare pointer and no length, so this makes sure one whole value
  // is there: 2 bytes for a SHORT, 8 for a RATIONAL.
  if (entry == nullptr || entry->format != format || entry->components < 1 ||
      entry->data == nullptr || entry->size < exif_format_get_size(format)) {
    return nullptr;
  }
  return entry;
}

// A positive, finite rational; 0 otherwise.
double rational_of(const ExifHandle &data, ExifTag tag) {
  ExifEntry *entry = ifd0_entry(data, tag, EXIF_FORMAT_RATIONAL);
  if (entry == nullptr) return 0;
  const ExifRational r = exif_get_rational(entry->data, exif_data_get_byte_order(data.get()));
  // Zero doubles as "no value" for the caller, so 0/1 and 72/0 end up the same as a missing tag.
  if (r.denominator == 0 || r.numerator == 0) return 0;
  const double value = double(r.numerator) / double(r.denominator);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

std::vector<std::uint8_t> exif_block(const std::uint8_t *bytes, std::size_t size) {
  if (bytes == nullptr) return {};
  if (size >= kExifHeaderSize && std::memcmp(bytes, kExifHeader, kExifHeaderSize) == 0) {
    return std::vector<std::uint8_t>(bytes, bytes + size);
  }
  // Eight bytes is the length of a TIFF header: byte order, the number 42 and the offset of the
  // first directory.
  if (size < 8 || !(std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0)) {
    return {};
  }
  std::vector<std::uint8_t> block(kExifHeader, kExifHeader + kExifHeaderSize);
  block.insert(block.end(), bytes, bytes + size);
  return block;
}

int exif_orientation(const std::uint8_t *payload, std::size_t size) {
  ExifHandle data = load(payload, size);
  if (data == nullptr) return 1;
  ExifEntry *entry = ifd0_entry(data, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT);
  if (entry == nullptr) return 1;
  // Values outside the range, such as 0 or 9, count as upright.
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

bool exif_resolution(const std::uint8_t *payload, std::size_t size, double &dpi_x, double &dpi_y) {
  ExifHandle data = load(payload, size);
  if (data == nullptr) return false;
  const double x = rational_of(data, EXIF_TAG_X_RESOLUTION);
  const double y = rational_of(data, EXIF_TAG_Y_RESOLUTION);
  if (!(x > 0 && y > 0)) return false;
  // ResolutionUnit: 2 (the default) inches, 3 centimetres, 1 no unit (an aspect ratio only).
  int unit = 2;
  // A missing or wrongly typed unit leaves the default of inches in place.
  if (ExifEntry *entry = ifd0_entry(data, EXIF_TAG_RESOLUTION_UNIT, EXIF_FORMAT_SHORT)) {
    unit = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  }
  if (unit != 2 && unit != 3) return false;
  // 100 dots per centimetre become 254 per inch.
  const double per_inch = unit == 3 ? 2.54 : 1.0;
  dpi_x = x * per_inch;
  dpi_y = y * per_inch;
  return true;
}

}  // namespace imaging::codec
