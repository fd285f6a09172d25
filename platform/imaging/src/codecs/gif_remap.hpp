// Mapping a picture's pixels to a palette of at most 256 colours, for the GIF writer: each
// entry moved to the mean of the pixels nearest to it, then the pixels mapped with error
// diffusion in bands of rows that run on the imaging pool. The result depends only on the
// picture and the palette, never on how many threads ran.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging::codec {

// Straight 8-bit RGBA rows without padding; every alpha is 0 (clear) or 255 (opaque).
struct RgbaPicture {
  const std::uint8_t *pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct Palette {
  std::vector<std::array<std::uint8_t, 3>> colours;  // at most 256
  int transparent = -1;  // the entry clear pixels take, or -1 when there is none
};

// Moves each opaque entry to the rounded mean of the opaque pixels nearest to it; an entry no
// pixel is nearest to keeps its colour.
void refine_palette(const RgbaPicture &picture, Palette &palette);

// Writes one palette index a pixel (width × height bytes, row after row). Clear pixels take the
// transparent entry; opaque pixels the opaque entry nearest to them after Floyd–Steinberg error
// diffusion (serpentine), damped where the picture itself varies from pixel to pixel, since
// noise and edges hide the palette's steps that the diffusion is there to hide in smooth
// areas. The palette needs an opaque entry when the picture has an opaque pixel, and a
// transparent one when it has a clear pixel.
void remap_picture(const RgbaPicture &picture, const Palette &palette, std::uint8_t *indices);

// The rows of each band remap_picture cuts the picture into (a band is one task): the whole
// picture when it is small, else bands of about 128 K pixels.
std::int32_t remap_band_rows(std::int32_t width, std::int32_t height);

}  // namespace imaging::codec
