/*
 * Holds the helpers that word a codec's errors, judge image sizes and convert resolutions, with 72
 * dpi standing in for unusable values.
 */
#include "codecs/limits.hpp"

#include <cmath>

#include "fault/fault.h"

namespace imaging::codec {

namespace {
constexpr double kMetresPerInch = 0.0254;
}

bool fail(Error *error, const char *prefix, const std::string &why) {
  if (error != nullptr) error->message = std::string(prefix) + ": " + why;
  return false;
}

bool check_dimensions(const char *prefix, std::int64_t width, std::int64_t height, Error *error) {
  // This alone decides; the test below merely picks the wording.
  if (dimensions_allowed(width, height)) return true;
  if (width < 1 || height < 1) {
    return fail(error, prefix,
                "empty image (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  }
  return fail(error, prefix,
              "image too large (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

bool fault_fires(const char *site, const char *prefix, Error *error) {
  if (qvx_fault_hit(site) == 0) return false;
  fail(error, prefix, "injected failure");
  return true;
}

double dpi_from_pixels_per_metre(double pixels_per_metre) {
  if (!(pixels_per_metre > 0) || !std::isfinite(pixels_per_metre)) return 72.0;
  return pixels_per_metre * kMetresPerInch;
}

std::uint32_t pixels_per_metre_from_dpi(double dpi) {
  // NaN fails the first test, infinity the second.
  if (!(dpi > 0) || !std::isfinite(dpi)) dpi = 72.0;
  // 72 dpi gives 2834.6, stored as 2835, which reads back as 72.009.
  double ppm = std::round(dpi / kMetresPerInch);
  if (ppm < 1) return 1;
  // Capped before the cast, since converting a double beyond 32 bits is undefined.
  if (ppm > 4e9) return 4000000000u;
  return static_cast<std::uint32_t>(ppm);
}

}  // namespace imaging::codec
