// Rules every codec shares: the size checks and the memory budget of a whole load, taken
// before any pixel memory; the fault switch that makes a codec fail as on bad data; and the
// one-line errors of the encoders, which name the format first ("PNG: ...").
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "imaging/bitmap.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

// Sets the error (when there is one) to "<prefix>: <why>" and answers false.
bool fail(Error *error, const char *prefix, const std::string &why);

// The errors the decoders give most, worded alike everywhere.
Error truncated(const std::string &what);  // "<what> is truncated"
Error damaged(std::string why);
Error unsupported(std::string what);

// Success when a width × height image is within the limit of one image; otherwise an
// "image too large (W x H pixels; the limit is ...)" or "empty image" error.
Result<> check_dimensions(std::int64_t width, std::int64_t height);

// What is left of a load's budget. Every decoder allocation the load keeps (pixels, the
// colour profiles files carry) goes through it, so that the check comes before the memory is
// taken.
class LoadBudget {
 public:
  explicit LoadBudget(std::uint64_t bytes) : left_(std::min(bytes, kMaxLoadBytes)), whole_(left_) {}

  // A bitmap of the shape (zero-filled unless `zeroed` is false: only for a caller that
  // writes every byte), its bytes counted; fails without allocating when the size is over
  // the limit of one image or over what is left.
  Result<> allocate(Bitmap &out, std::int32_t width, std::int32_t height, int bits_per_sample,
                    int samples_per_pixel, bool has_alpha, ColorModel model, bool zeroed = true);

  // The profile of the bytes for pixels of `model` (imaging::profile_from_bytes: null when it
  // is not one), its bytes counted as the bitmaps' are, since the load keeps it with its page;
  // fails without making it when they are over what is left.
  Result<ProfileRef> profile(const std::uint8_t *bytes, std::size_t size, ColorModel model);

  // Gives back the bytes of a bitmap that the load no longer holds (a stored page about to be
  // replaced by its upright copy).
  void release(const Bitmap &bitmap);

 private:
  // "image too large in total (another <what> would take the load over its ...)".
  Error over_budget(const std::string &what) const;

  std::uint64_t left_;
  std::uint64_t whole_;
};

// One load: the caller's options and the budget every page draws on.
struct DecodeJob {
  const DecodeOptions &options;
  LoadBudget budget{options.max_load_bytes};
};

// An "injected failure" error when the armed fault `site` fires now.
Result<> fault_check(const char *site);

// The resolution for a count of pixels per metre: 72 when the count is not positive.
double dpi_from_pixels_per_metre(double pixels_per_metre);

// The other way, rounded, for writers (at least 1).
std::uint32_t pixels_per_metre_from_dpi(double dpi);

}  // namespace imaging::codec
