// The EXIF orientation tag of a JPEG, read with libexif from the APP1 payload.
#include <libexif/exif-data.h>

#include <memory>

#include "codecs/jpeg.hpp"

namespace imaging::codec {

namespace {

struct ExifRelease {
  void operator()(ExifData *data) const { exif_data_unref(data); }
};

}  // namespace

int exif_orientation(const std::uint8_t *payload, std::size_t size) {
  if (payload == nullptr || size < 6 || size > 0xffff) return 1;
  std::unique_ptr<ExifData, ExifRelease> data(exif_data_new());
  if (data == nullptr) return 1;
  // Read the tags as stored: libexif would otherwise add missing entries and rewrite others.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), payload, static_cast<unsigned int>(size));
  ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->size < 2 || entry->data == nullptr) {
    return 1;
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

}  // namespace imaging::codec
