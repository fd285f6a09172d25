/*
 * Holds the table that pairs each output folder with the function filling it, plus the byte
 * writers and test pictures those functions share. The writers append to the caller's buffer, so a
 * file is built front to back in call order. Pictures are plain computed gradients, which the
 * imaging library then encodes where a container needs an embedded file.
 */
#include "seeds.hpp"

#include <cstring>

#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"

namespace seeds {

// Folders may repeat, but seed names must then differ between the makers sharing one, or the later
// file replaces the earlier.
const SeedFormat kSeedFormats[] = {
    {"bmp", bmp_seeds},           {"png", png_seeds},           {"jpeg", jpeg_seeds},
    {"gif", gif_seeds},           {"tiff", tiff_seeds},         {"png", png_profile_seeds},
    {"jpeg", jpeg_profile_seeds}, {"tiff", tiff_profile_seeds}, {"heif", heif_seeds},
    {"webp", webp_seeds},
};
const std::size_t kSeedFormatCount = sizeof kSeedFormats / sizeof kSeedFormats[0];

void put_le16(Bytes &out, std::uint32_t v) {
  // The casts keep only the low 16 bits; anything above is dropped silently.
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put_le32(Bytes &out, std::uint32_t v) {
  put_le16(out, v & 0xffff);
  put_le16(out, v >> 16);
}

void put_be16(Bytes &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void put_be32(Bytes &out, std::uint32_t v) {
  put_be16(out, v >> 16);
  put_be16(out, v & 0xffff);
}

void put_text(Bytes &out, const std::string &text) {
  out.insert(out.end(), text.begin(), text.end());
}

Bytes picture(int width, int height, int samples) {
  Bytes pixels;
  pixels.reserve(std::size_t(width) * std::size_t(height) * std::size_t(samples));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int s = 0; s < samples; ++s) {
        // For width 9, x = 8 gives 255 and x = 4 gives 127. A side of one pixel divides by 1, not
        // 0.
        const int v = s % 3 == 0   ? x * 255 / (width > 1 ? width - 1 : 1)
                      : s % 3 == 1 ? y * 255 / (height > 1 ? height - 1 : 1)
                                   : (x + y) * 127 / (width + height);
        // The fourth sample falls from 255 at the left to 128 at the right, so as alpha it is
        // never fully transparent.
        pixels.push_back(std::uint8_t(s == 3 ? 255 - v / 2 : v));
      }
    }
  }
  return pixels;
}

Bytes srgb_profile_bytes() {
  const imaging::ProfileRef profile = imaging::srgb_profile();
  return profile != nullptr ? profile->bytes : Bytes{};
}

Bytes encoded_picture(bool png, int width, int height) {
  imaging::Bitmap bitmap;
  if (!imaging::allocate(bitmap, width, height, 8, 3, false, imaging::ColorModel::RGB)) return {};
  const Bytes pixels = picture(width, height, 3);
  for (int y = 0; y < height; ++y)
    std::memcpy(bitmap.row(y), pixels.data() + std::size_t(y) * width * 3, std::size_t(width) * 3);
  imaging::EncodedBytes out;
  if (!imaging::encode(png ? imaging::Format::PNG : imaging::Format::JPEG, bitmap, {}, out))
    return {};
  return Bytes(out.begin(), out.end());
}

}  // namespace seeds
