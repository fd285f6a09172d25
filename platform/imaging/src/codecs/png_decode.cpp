// libpng reports errors by longjmp. Everything that owns memory lives in PngReader, which the
// caller's frame destroys; the frame that calls setjmp and the ones below it that call libpng
// hold only plain values, so no destructor is ever skipped.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/limits.hpp"
#include "codecs/png.hpp"
#include "codecs/png_profile.hpp"

namespace imaging::codec {

namespace {

// Chunks that libpng would copy or inflate into memory but the bitmap has no use for (text,
// suggested palettes, EXIF, calibration and physical scale): skipped unread, so that
// a huge or compressed one (a text decompression bomb) costs nothing. For pCAL and sCAL libpng
// only warns when the stated length is beyond its chunk limit, then allocates and zeroes a
// buffer of that length (up to 2 GB for a file of a few bytes) before it reads the chunk.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL";
constexpr int kSkippedCount = 7;

struct PngReader {
  const std::uint8_t *bytes = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  Failure kind = Failure::Damaged;  // of the error libpng reports
  Bitmap bitmap;
  std::vector<png_bytep> rows;

  ~PngReader() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

void on_error(png_structp png, png_const_charp message) {
  auto *reader = static_cast<PngReader *>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // ancillary trouble is not the caller's

void on_read(png_structp png, png_bytep data, png_size_t length) {
  auto *reader = static_cast<PngReader *>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) {
    reader->kind = Failure::Truncated;
    png_error(png, "file is truncated");
  }
  std::memcpy(data, reader->bytes + reader->offset, length);
  reader->offset += length;
}

// Asks libpng for the sample layout the decoders promise: palettes and tRNS expanded, low
// grey depths widened, 16-bit samples in the machine's order, interlacing undone.
void request_layout(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if (png_get_bit_depth(png, info) == 16 && std::endian::native == std::endian::little) {
    png_set_swap(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

double png_dpi(png_structp png, png_infop info, bool horizontal) {
  png_uint_32 x = 0, y = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  if (png_get_pHYs(png, info, &x, &y, &unit) == 0 || unit != PNG_RESOLUTION_METER) return 72.0;
  return dpi_from_pixels_per_metre(horizontal ? x : y);
}

Result<> make_bitmap(PngReader &r, LoadBudget &budget) {
  const int channels = png_get_channels(r.png, r.info);
  const int depth = png_get_bit_depth(r.png, r.info);
  const bool alpha = channels == 2 || channels == 4;
  const ColorModel model = channels <= 2 ? ColorModel::Gray : ColorModel::RGB;
  Result<> made = budget.allocate(r.bitmap, std::int32_t(png_get_image_width(r.png, r.info)),
                                  std::int32_t(png_get_image_height(r.png, r.info)), depth,
                                  channels, alpha, model);
  if (!made) return made;
  if (png_get_rowbytes(r.png, r.info) != std::size_t(r.bitmap.bytes_per_row)) {
    return damaged("unexpected row layout");
  }
  r.bitmap.dpi_x = png_dpi(r.png, r.info, true);
  r.bitmap.dpi_y = png_dpi(r.png, r.info, false);
  Result<ProfileRef> profile = png_profile(r.png, r.info, model, budget);
  if (!profile) return std::move(profile).error();
  r.bitmap.profile = std::move(*profile);
  r.rows.resize(std::size_t(r.bitmap.height));
  for (std::int32_t y = 0; y < r.bitmap.height; ++y) r.rows[std::size_t(y)] = r.bitmap.row(y);
  return {};
}

// The frame that catches libpng's longjmp; only libpng jumps, with its message in the reader.
// The results made here live only until the next libpng call.
Result<> run(PngReader &r, LoadBudget &budget) {
  if (setjmp(png_jmpbuf(r.png)) != 0) {
    r.bitmap = Bitmap{};
    return failure(r.kind, r.message);
  }
  png_set_user_limits(r.png, kMaxDimension, kMaxDimension);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzed bytes seldom keep their checksums right; the fuzz build reads on past them, so that
  // the changes reach the decoder instead of stopping at the first chunk.
  png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedCount);
  request_png_profile(r.png);
  png_set_read_fn(r.png, &r, on_read);
  png_read_info(r.png, r.info);
  if (Result<> size =
          check_dimensions(png_get_image_width(r.png, r.info), png_get_image_height(r.png, r.info));
      !size) {
    return size;
  }
  request_layout(r.png, r.info);
  if (Result<> made = make_bitmap(r, budget); !made) return made;
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  return {};
}

}  // namespace

Result<> decode_png(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.png"); !r) return r;
  PngReader reader;
  reader.bytes = bytes;
  reader.size = size;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  if (reader.png != nullptr) reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return failure(Failure::OutOfMemory, "out of memory");
  if (Result<> r = run(reader, job.budget); !r) return r;
  out.pages.push_back(std::move(reader.bitmap));
  return {};
}

}  // namespace imaging::codec
