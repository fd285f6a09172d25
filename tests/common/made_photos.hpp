// HEIF and WebP files made with libheif's and libwebp's own encoders, for the tests, the fuzz
// seeds and the benchmarks; and those libraries' own decoding of them, to compare against.
// Every maker answers an empty vector when the library refuses.
#pragma once

#include <cstdint>
#include <vector>

namespace qvxtest {

using Bytes = std::vector<std::uint8_t>;

// One TIFF directory entry: SHORT (3), LONG (4) or RATIONAL (5, value over denominator).
struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t value;
  std::uint32_t denominator = 1;
};

// A little-endian TIFF structure: the pixels at offset 8, then one directory of the given
// entries (sorted by tag) and their rationals.
Bytes TiffStructure(std::vector<TiffEntry> entries, const Bytes &pixels);

// The TIFF structure of an EXIF block, as WebP and HEIF files carry it: IFD0 with the
// orientation (when not 0) and a resolution in dots per inch (when not 0).
Bytes ExifTiff(int orientation, std::uint32_t dpi);

// A w × h straight RGBA picture with gradients in every channel (alpha from 255 down to about
// 64 across, when `alpha`; else 255), so that rotations and crops show.
Bytes SampleRgba(int width, int height, bool alpha);

// A w × h opaque RGBA picture that codes like a camera's photo: smooth shapes under fine
// noise, the same for the same size.
Bytes PhotoLikeRgba(int width, int height);

// WebP

struct WebpStill {
  int width = 16;
  int height = 12;
  bool lossless = false;
  bool alpha = false;
  float quality = 90;
  Bytes rgba = {};  // w × h straight RGBA to encode instead of the sample picture, when given
};
Bytes MakeWebp(const WebpStill &still);

// An animation of `frames` frames on a w × h canvas; the first frame is the sample picture at
// (x, y) (even offsets), sized to fit, the rest cover the canvas.
Bytes MakeAnimatedWebp(int width, int height, int frames, int first_x = 0, int first_y = 0);

// The file with EXIF and/or ICCP chunks added (an empty one is left out).
Bytes WithWebpChunks(const Bytes &webp, const Bytes &exif, const Bytes &icc);

// libwebp's own RGBA of a still (WebPDecodeRGBA) or of an animation's first frame on its
// canvas (WebPAnimDecoder); empty when it does not decode.
Bytes WebpReferenceRgba(const Bytes &webp, int &width, int &height);

// HEIF

struct HeifStill {
  int width = 16;
  int height = 12;
  bool alpha = false;
  int bits = 8;          // 8, 10 or 12
  int orientation = 1;   // 1..8, written as irot/imir
  bool cropped = false;  // coded padded to whole blocks, with a clap box that crops it back
  int quality = 90;
  bool lossless = false;
  Bytes exif;              // a TIFF structure for an Exif item, when not empty
  Bytes icc;               // a profile, when not empty
  int nclx_primaries = 0;  // an nclx colour box of these primaries and the sRGB curve, when not 0
  Bytes rgba;  // w × h straight RGBA to encode instead of the sample picture, when given
};
Bytes MakeHeif(const HeifStill &still);

// Two top-level images, `first` and `second`, of which `second` is the primary one.
Bytes MakeHeifPair(const HeifStill &first, const HeifStill &second);

// libheif's own interleaved decoding of the primary image (transformations applied unless
// `ignore_transformations`): 8-bit RGB(A), or for deeper images 16-bit little-endian samples as
// stored (not widened); empty when it does not decode.
struct HeifReference {
  int width = 0;
  int height = 0;
  int channels = 0;
  int bits = 8;
  Bytes samples;  // rows packed, channels × (bits > 8 ? 2 : 1) bytes a pixel
};
HeifReference HeifReferenceDecode(const Bytes &heif, bool ignore_transformations = false);

}  // namespace qvxtest
