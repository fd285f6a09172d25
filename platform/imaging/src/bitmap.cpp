/*
 * Turns a requested size and sample format into a Bitmap that owns its pixel memory. Both public
 * allocators go through one helper, which refuses bad shapes before asking for memory, then fills
 * in a fresh Bitmap and moves it into the caller's. They differ only in whether the memory starts
 * as zeros.
 */
#include "imaging/bitmap.hpp"

#include "fault/fault.h"
#include "imaging/pixel_memory.hpp"

namespace imaging {

// Zero and negative sides are refused, and each side is bounded before the product is formed.
bool dimensions_allowed(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return false;
  return width * height <= kMaxPixels;
}

namespace {

bool make_bitmap(Bitmap &out, std::int32_t width, std::int32_t height, int bits_per_sample,
                 int samples_per_pixel, bool has_alpha, ColorModel model, bool zeroed,
                 Error *error) {
  auto fail = [&](Failure kind, const char *why) {
    if (error != nullptr) *error = failure(kind, why);
    return false;
  };
  if (!dimensions_allowed(width, height))
    return fail(Failure::TooLarge, "image dimensions out of range");
  if (bits_per_sample != 1 && bits_per_sample != 8 && bits_per_sample != 16) {
    return fail(Failure::BadArgument, "unsupported bits per sample");
  }
  if (samples_per_pixel < 1 || samples_per_pixel > 5)
    return fail(Failure::BadArgument, "unsupported sample count");
  // Rows are packed and rounded up to whole bytes: 10 pixels of three 1-bit samples are 30 bits,
  // so 4 bytes.
  std::int64_t row_bits = std::int64_t(width) * bits_per_sample * samples_per_pixel;
  std::int64_t bytes_per_row = (row_bits + 7) / 8;
  std::int64_t total = bytes_per_row * height;
  // Ten bytes is the widest pixel accepted above: five samples of 16 bits.
  if (total > std::int64_t(kMaxPixels) * 10) return fail(Failure::TooLarge, "image too large");
  if (qvx_fault_hit("imaging.alloc")) return fail(Failure::OutOfMemory, "out of memory");
  std::shared_ptr<std::uint8_t[]> memory = allocate_pixel_memory(std::size_t(total), zeroed);
  if (memory == nullptr) return fail(Failure::OutOfMemory, "out of memory");
  // Assigned only once nothing can fail, so a failure leaves the caller's bitmap as it was.
  Bitmap made;
  made.width = width;
  made.height = height;
  made.bits_per_sample = bits_per_sample;
  made.samples_per_pixel = samples_per_pixel;
  made.has_alpha = has_alpha;
  made.model = model;
  made.bytes_per_row = std::int32_t(bytes_per_row);
  made.pixels = std::move(memory);
  out = std::move(made);
  return true;
}

}  // namespace

bool allocate(Bitmap &out, std::int32_t width, std::int32_t height, int bits_per_sample,
              int samples_per_pixel, bool has_alpha, ColorModel model, Error *error) {
  return make_bitmap(out, width, height, bits_per_sample, samples_per_pixel, has_alpha, model, true,
                     error);
}

// The pixels start with unspecified contents, so a caller must write every byte it will later
// read.
bool allocate_for_overwrite(Bitmap &out, std::int32_t width, std::int32_t height,
                            int bits_per_sample, int samples_per_pixel, bool has_alpha,
                            ColorModel model, Error *error) {
  return make_bitmap(out, width, height, bits_per_sample, samples_per_pixel, has_alpha, model,
                     false, error);
}

}  // namespace imaging
