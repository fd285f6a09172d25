// Rules every codec shares: the size check that comes before any pixel memory is taken, the
// fault switch that makes a codec fail as on bad data, and the one-line error that names the
// format first ("PNG: ...").
#pragma once

#include <cstdint>
#include <string>

#include "imaging/bitmap.hpp"

namespace imaging::codec {

// Sets the error (when there is one) to "<prefix>: <why>" and answers false.
bool fail(Error *error, const char *prefix, const std::string &why);

// Sets `why` and answers false, for the parsers that collect a reason before it becomes an
// Error.
inline bool refuse(std::string &why, std::string text) {
  why = std::move(text);
  return false;
}

// True when a width × height image may be decoded; otherwise fails with the sizes named.
bool check_dimensions(const char *prefix, std::int64_t width, std::int64_t height, Error *error);

// True when the armed fault `site` fires now; the error then reads as for bad data.
bool fault_fires(const char *site, const char *prefix, Error *error);

// The resolution for a count of pixels per metre: 72 when the count is not positive.
double dpi_from_pixels_per_metre(double pixels_per_metre);

// The other way, rounded, for writers (at least 1).
std::uint32_t pixels_per_metre_from_dpi(double dpi);

}  // namespace imaging::codec
