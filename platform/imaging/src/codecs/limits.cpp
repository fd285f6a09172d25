/*
 * Checks image sizes, accounts for a load's memory and converts resolutions. LoadBudget lowers
 * left_ for each bitmap or profile it hands out and raises it on release, while whole_ stays fixed
 * as the ceiling and as the figure quoted in errors. Requests are compared with left_ before
 * memory is taken, and charged only once they have succeeded.
 */
#include "codecs/limits.hpp"

#include <algorithm>
#include <cmath>

#include "fault/fault.h"

namespace imaging::codec {

namespace {
constexpr double kMetresPerInch = 0.0254;

std::string megabytes(std::uint64_t bytes) {
  // The shift below rounds down, so 1.5 MB would read "1 MB" and anything under 1 MB would read "0
  // MB"; small amounts are therefore given in bytes.
  if (bytes < (std::uint64_t(1) << 20)) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 20) + " MB";
}
}  // namespace

bool fail(Error *error, const char *prefix, const std::string &why) {
  if (error != nullptr) error->message = std::string(prefix) + ": " + why;
  return false;
}

Error truncated(const std::string &what) {
  return failure(Failure::Truncated, what + " is truncated");
}

Error damaged(std::string why) { return failure(Failure::Damaged, std::move(why)); }

Error unsupported(std::string what) { return failure(Failure::Unsupported, std::move(what)); }

Result<> check_dimensions(std::int64_t width, std::int64_t height) {
  if (dimensions_allowed(width, height)) return {};
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // A side below 1 counts as damaged data, not as an excessive size.
  if (width < 1 || height < 1) return damaged("empty image (" + size + ")");
  return failure(Failure::TooLarge, "image too large (" + size + " pixels; the limit is " +
                                        std::to_string(kMaxPixels) + " pixels, at most " +
                                        std::to_string(kMaxDimension) + " a side)");
}

Result<> LoadBudget::allocate(Bitmap &out, std::int32_t width, std::int32_t height,
                              int bits_per_sample, int samples_per_pixel, bool has_alpha,
                              ColorModel model, bool zeroed) {
  // This has to precede the arithmetic below, where a negative side cast to unsigned would become
  // huge.
  if (Result<> size = check_dimensions(width, height); !size) return size;
  // Each row is rounded up to whole bytes: 10 one-bit grey pixels take (10 + 7) / 8 = 2 bytes, so
  // 3 rows take 6.
  const std::uint64_t bytes =
      (std::uint64_t(width) * std::uint64_t(bits_per_sample) * std::uint64_t(samples_per_pixel) +
       7) /
      8 * std::uint64_t(height);
  if (bytes > left_) {
    return over_budget(std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  Error error;
  auto make = zeroed ? imaging::allocate : imaging::allocate_for_overwrite;
  if (!make(out, width, height, bits_per_sample, samples_per_pixel, has_alpha, model, &error))
    return error;
  left_ -= out.byte_size();
  return {};
}

Result<ProfileRef> LoadBudget::profile(const std::uint8_t *bytes, std::size_t size,
                                       ColorModel model) {
  // No profile, or one over the size limit, is a success with a null reference, so it does not
  // fail the load.
  if (bytes == nullptr || size == 0 || size > kMaxProfileBytes) return ProfileRef{};
  if (size > left_) return over_budget(std::to_string(size) + "-byte colour profile");
  ProfileRef made = profile_from_bytes(bytes, size, model);
  // Bytes that did not make a profile cost nothing.
  if (made) left_ -= made->bytes.size();
  return made;
}

Error LoadBudget::over_budget(const std::string &what) const {
  return failure(Failure::TooLarge, "image too large in total (another " + what +
                                        " would take the load over its " + megabytes(whole_) +
                                        " of memory)");
}

void LoadBudget::release(const Bitmap &bitmap) {
  // The cap keeps a release from raising the budget above its starting value.
  left_ = std::min(whole_, left_ + bitmap.byte_size());
}

Result<> fault_check(const char *site) {
  if (qvx_fault_hit(site) == 0) return {};
  return damaged("injected failure");
}

double dpi_from_pixels_per_metre(double pixels_per_metre) {
  // Written as a negated comparison so that NaN, for which every ordering test is false, also
  // gives 72.
  if (!(pixels_per_metre > 0) || !std::isfinite(pixels_per_metre)) return 72.0;
  return pixels_per_metre * kMetresPerInch;
}

std::uint32_t pixels_per_metre_from_dpi(double dpi) {
  if (!(dpi > 0) || !std::isfinite(dpi)) dpi = 72.0;
  // 72 dpi gives 72 / 0.0254 = 2834.6, rounded to 2835; reading that back gives about 72.009.
  double ppm = std::round(dpi / kMetresPerInch);
  if (ppm < 1) return 1;
  // Clamped before the cast, because converting a double beyond the range of uint32_t is
  // undefined.
  if (ppm > 4e9) return 4000000000u;
  return static_cast<std::uint32_t>(ppm);
}

}  // namespace imaging::codec
