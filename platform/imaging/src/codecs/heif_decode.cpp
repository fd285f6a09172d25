// Built into libimaging_heif.so, which the pixel engine opens at the first HEIF decode
// (heif_module.cpp). libheif reads the boxes first; the primary image's size is checked against the
// pixel limit before libheif decodes it, and its interleaved RGB(A) is then copied into the bitmap
// (8 bits, or 16 bits for deeper images, widened to the full 16-bit range as PNG's are).
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/exif.hpp"
#include "codecs/heif.hpp"
#include "codecs/limits.hpp"
#include "codecs/orientation.hpp"

namespace imaging::codec {

namespace {

struct ContextRelease {
  void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image *i) const { heif_image_release(i); }
};
struct OptionsRelease {
  void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};

struct HeifReader {
  std::unique_ptr<heif_context, ContextRelease> context{heif_context_alloc()};
  std::unique_ptr<heif_image_handle, HandleRelease> primary;
  std::unique_ptr<heif_image, ImageRelease> image;
  bool alpha = false;
  bool deep = false;  // more than 8 bits a sample
};

// libheif's words on one line (its messages may end in a line break or hold several).
std::string one_line(const char *message) {
  std::string words = message != nullptr ? message : "";
  for (char &c : words) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words.empty() ? "cannot be read" : words;
}

// libheif's error as ours: its words, and the kind its code names.
Result<> checked(const heif_error &e) {
  if (e.code == heif_error_Ok) return {};
  const std::string words = one_line(e.message);
  switch (e.code) {
    case heif_error_Memory_allocation_error:
      return failure(Failure::OutOfMemory, words);
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
      return unsupported(words);
    default:
      break;
  }
  if (e.subcode != heif_suberror_End_of_data) return damaged(words);
  Error cut = truncated("file");
  cut.message += " (" + words + ")";
  return cut;
}

Result<> open_primary(HeifReader &r, const std::uint8_t *bytes, std::size_t size) {
  if (r.context == nullptr) return failure(Failure::OutOfMemory, "out of memory");
  const heif_error read =
      heif_context_read_from_memory_without_copy(r.context.get(), bytes, size, nullptr);
  if (Result<> ok = checked(read); !ok) return ok;
  heif_image_handle *handle = nullptr;
  if (Result<> ok = checked(heif_context_get_primary_image_handle(r.context.get(), &handle)); !ok)
    return ok;
  r.primary.reset(handle);
  r.alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  r.deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
  return {};
}

// Both the stored size and the size after rotation and cropping stay within the limit.
Result<> check_size(const HeifReader &r) {
  const heif_image_handle *h = r.primary.get();
  const Result<> stored =
      check_dimensions(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h));
  if (!stored) return stored;
  return check_dimensions(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
}

heif_chroma chroma_of(const HeifReader &r) {
  if (r.deep)
    return r.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE;
  return r.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
}

// With every transformation applied: libheif can leave out only all of them, cropping too.
Result<> decode_primary(HeifReader &r) {
  std::unique_ptr<heif_decoding_options, OptionsRelease> options(heif_decoding_options_alloc());
  if (options == nullptr) return failure(Failure::OutOfMemory, "out of memory");
  heif_image *image = nullptr;
  const heif_error decoded =
      heif_decode_image(r.primary.get(), &image, heif_colorspace_RGB, chroma_of(r), options.get());
  r.image.reset(image);
  return checked(decoded);
}

// Samples of `bits` bits, widened to 16 (machine order, which is little-endian here).
void widen_row(const std::uint8_t *from, std::uint8_t *to, std::size_t samples, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  auto *out = reinterpret_cast<std::uint16_t *>(to);
  for (std::size_t i = 0; i < samples; ++i) {
    const std::uint32_t v = std::uint32_t(from[2 * i] | from[2 * i + 1] << 8) & max;
    out[i] = std::uint16_t((v * 65535u + max / 2) / max);
  }
}

Result<> copy_pixels(const HeifReader &r, LoadBudget &budget, Bitmap &bitmap) {
  const heif_image *image = r.image.get();
  const int width = heif_image_get_width(image, heif_channel_interleaved);
  const int height = heif_image_get_height(image, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t *plane =
      heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  if (plane == nullptr) return damaged("decoded image has no pixels");
  const int samples = r.alpha ? 4 : 3;
  const Result<> made = budget.allocate(bitmap, width, height, r.deep ? 16 : 8, samples, r.alpha,
                                        ColorModel::RGB, false);
  if (!made) return made;
  const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t *from = plane + std::size_t(y) * std::size_t(stride);
    if (r.deep) {
      widen_row(from, bitmap.row(y), std::size_t(width) * samples, bits);
    } else {
      std::memcpy(bitmap.row(y), from, std::size_t(bitmap.bytes_per_row));
    }
  }
  bitmap.premultiplied = r.alpha && heif_image_handle_is_premultiplied_alpha(r.primary.get());
  return {};
}

// The resolution an EXIF block of the primary image states. libheif's block starts with the
// offset of the TIFF header within it.
void read_resolution(const HeifReader &r, Bitmap &bitmap) {
  const heif_image_handle *h = r.primary.get();
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(h, "Exif", &id, 1) != 1) return;
  const std::size_t size = heif_image_handle_get_metadata_size(h, id);
  if (size < 4) return;
  std::vector<std::uint8_t> block(size);
  if (heif_image_handle_get_metadata(h, id, block.data()).code != heif_error_Ok) return;
  const std::uint32_t offset = std::uint32_t(block[0]) << 24 | std::uint32_t(block[1]) << 16 |
                               std::uint32_t(block[2]) << 8 | block[3];
  if (offset > size - 4) return;
  const std::vector<std::uint8_t> app1 = exif_block(block.data() + 4 + offset, size - 4 - offset);
  exif_resolution(app1.data(), app1.size(), bitmap.dpi_x, bitmap.dpi_y);
}

// The primary image's ICC profile (counted in the load's budget), or the profile of its nclx
// colour description.
Result<ProfileRef> read_profile(const HeifReader &r, LoadBudget &budget) {
  const heif_image_handle *h = r.primary.get();
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(h);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(h);
    if (size == 0 || size > kMaxProfileBytes) return ProfileRef{};
    std::vector<std::uint8_t> bytes(size);
    if (heif_image_handle_get_raw_color_profile(h, bytes.data()).code != heif_error_Ok)
      return ProfileRef{};
    return budget.profile(bytes.data(), bytes.size(), ColorModel::RGB);
  }
  // libheif may hand out the description even when it answers an error (values it does not
  // know): it is ours to free on every answer.
  heif_color_profile_nclx *nclx = nullptr;
  const heif_error error = heif_image_handle_get_nclx_color_profile(h, &nclx);
  std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx *)> owned(
      nclx, heif_nclx_color_profile_free);
  if (error.code != heif_error_Ok || nclx == nullptr) return ProfileRef{};
  return nclx_profile(*nclx);
}

Result<> decode_here(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.heif"); !r) return r;
  HeifReader reader;
  if (Result<> r = open_primary(reader, bytes, size); !r) return r;
  if (Result<> r = check_size(reader); !r) return r;
  heif_item_id primary = 0;
  if (heif_context_get_primary_image_ID(reader.context.get(), &primary).code == heif_error_Ok)
    out.orientation = heif_item_orientation(bytes, size, primary);
  if (Result<> r = decode_primary(reader); !r) return r;
  Bitmap bitmap;
  if (Result<> r = copy_pixels(reader, job.budget, bitmap); !r) return r;
  reader.image.reset();
  // Left as stored, the picture keeps its cropping: the turn libheif made is turned back.
  if (!job.options.apply_orientation) {
    const int undo = inverse_orientation(out.orientation);
    if (Result<> r = apply_orientation(bitmap, undo, job.budget); !r) return r;
  }
  read_resolution(reader, bitmap);
  Result<ProfileRef> profile = read_profile(reader, job.budget);
  if (!profile) return std::move(profile).error();
  bitmap.profile = std::move(*profile);
  out.pages.push_back(std::move(bitmap));
  return {};
}

}  // namespace
}  // namespace imaging::codec

// The module's one entry (see heif_module.cpp): decode_heif's work, its result in `result`.
extern "C" __attribute__((visibility("default"))) void qvx_imaging_decode_heif(
    const std::uint8_t *bytes, std::size_t size, imaging::codec::DecodeJob *job,
    imaging::Decoded *out, imaging::Result<> *result) {
  *result = imaging::codec::decode_here(bytes, size, *job, *out);
}
