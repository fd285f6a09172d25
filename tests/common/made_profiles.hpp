// ICC profiles built with lcms2 alone (no test framework), for the tests, the fuzz seeds and
// the benchmarks: RGB ones from primaries, grey ones of a gamma, a Lab one that describes no
// pixels, and lcms2's sRGB, each as the bytes lcms2 saves. lcms2 stamps a saved profile with
// the time, so two calls may differ in those bytes. Every maker answers an empty vector when
// lcms2 refuses.
#pragma once

#include <cstdint>
#include <vector>

namespace qvxtest {

// The chromaticities (x, y) of the red, green and blue primaries.
struct Primaries {
  double red_x, red_y, green_x, green_y, blue_x, blue_y;
};

constexpr Primaries kAdobeRgbPrimaries = {0.64, 0.33, 0.21, 0.71, 0.15, 0.06};

// An RGB profile of the primaries, a D65 white and a gamma 2.2 curve, with `description` as its
// description tag when one is given.
std::vector<std::uint8_t> RgbProfile(const Primaries &primaries, const char *description = nullptr);

// Adobe RGB (1998) as lcms2 builds it from its primaries, described "Adobe RGB (1998)".
std::vector<std::uint8_t> AdobeRgbProfile();

// A grey profile of a D50 white and a gamma curve.
std::vector<std::uint8_t> GreyProfile(double gamma);

// lcms2's Lab (v4) profile.
std::vector<std::uint8_t> LabProfile();

// lcms2's own sRGB.
std::vector<std::uint8_t> SrgbProfile();

}  // namespace qvxtest
