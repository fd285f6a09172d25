// ICC profiles the tests make with lcms2, so that tagged images need no fixture files: RGB
// profiles built from primaries (one with red and green swapped, whose faults cannot be missed),
// a grey one, and lcms2's sRGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvxtest {

enum class TestProfile {
  AdobeRgb,         // Adobe RGB (1998) primaries, gamma 2.2, described "Adobe RGB (1998)"
  SwappedRedGreen,  // sRGB's primaries with red and green swapped, gamma 2.2
  Gray,             // D65 grey, gamma 2.2
  Srgb,             // lcms2's sRGB
};

// The profile's bytes (the test fails when lcms2 cannot make them).
std::vector<std::uint8_t> ProfileBytes(TestProfile profile);

// What lcms2 itself makes of 8-bit samples in `profile`'s space (RGB or grey, `channels` a
// pixel, no alpha) converted to sRGB with the perceptual intent.
std::vector<std::uint8_t> ConvertedToSrgb(TestProfile profile,
                                          const std::vector<std::uint8_t> &samples, int channels);

// lcms2's conversion to sRGB of 8-bit samples in the space of the profile given by its bytes:
// `channels` 1 (grey), 3 (RGB) or 4 (CMYK inks, `inverted` for Adobe's 255 − ink), no alpha.
std::vector<std::uint8_t> ConvertedToSrgb(const std::vector<std::uint8_t> &profile,
                                          const std::vector<std::uint8_t> &samples, int channels,
                                          bool inverted = false);

// A PNG file of `width` × `height` pixels of one 8-bit RGB colour, tagged with the profile
// (iCCP), written here with zlib so that tests of programs that link no codec can make one.
std::string TaggedPng(TestProfile profile, int width, int height, const std::uint8_t rgb[3]);

}  // namespace qvxtest
