// The fuzzers' seeds: small files, made here, that between them reach every header, chunk,
// marker and layout form each decoder handles. One function per format fills a list of named
// seeds; kSeedFormats (seed_formats.cpp) is the table of them, each writing into a folder of
// its own. A new format (or a new form of an old one) is one more function or one more seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace seeds {

using Bytes = std::vector<std::uint8_t>;

struct Seed {
  std::string name;  // a file name, with the format's extension
  Bytes bytes;
  // What the decoder makes of it: true, it decodes; false, it is refused (a seed that reaches
  // an error path on purpose, such as a truncated file or an unsupported process).
  bool decodes = true;
};

using Seeds = std::vector<Seed>;

struct SeedFormat {
  const char *folder;  // the seeds' folder, also the format's dictionary (fuzz/dictionaries)
  void (*make)(Seeds &out);
};

void bmp_seeds(Seeds &out);
void png_seeds(Seeds &out);
void jpeg_seeds(Seeds &out);
void gif_seeds(Seeds &out);
void tiff_seeds(Seeds &out);
// Files of those formats carrying colour profiles (profile_seeds.cpp).
void png_profile_seeds(Seeds &out);
void jpeg_profile_seeds(Seeds &out);
void tiff_profile_seeds(Seeds &out);
void heif_seeds(Seeds &out);
void webp_seeds(Seeds &out);

extern const SeedFormat kSeedFormats[];
extern const std::size_t kSeedFormatCount;

// Little- and big-endian fields, appended.
void put_le16(Bytes &out, std::uint32_t v);
void put_le32(Bytes &out, std::uint32_t v);
void put_be16(Bytes &out, std::uint32_t v);
void put_be32(Bytes &out, std::uint32_t v);
void put_text(Bytes &out, const std::string &text);  // without a terminating NUL

// A small picture written by the project's own encoder (PNG or JPEG), for containers that
// embed one (BMP's BI_PNG and BI_JPEG).
Bytes encoded_picture(bool png, int width, int height);

// lcms2's sRGB profile as the imaging library makes it, for the formats that carry a profile.
Bytes srgb_profile_bytes();

// A w × h test picture, `samples` 8-bit samples a pixel: gradients that differ per sample.
Bytes picture(int width, int height, int samples);

}  // namespace seeds
