/*
 * Supplies the ICC profiles that tests share, PNG files that carry them, and the sRGB values lcms2
 * gives for samples in them. ProfileBytes makes each profile on first use and keeps it, and both
 * TaggedPng and the first ConvertedToSrgb go through it, so a file and its expected colours rest
 * on the same bytes. Failures inside the helpers are recorded as GoogleTest expectations, and the
 * functions still return.
 */
#include "test_profiles.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <map>
#include <mutex>

#include "made_profiles.hpp"

namespace qvxtest {
namespace {

std::vector<std::uint8_t> Made(TestProfile profile) {
  switch (profile) {
    case TestProfile::AdobeRgb:
      return AdobeRgbProfile();
    case TestProfile::SwappedRedGreen:
      // Red has the usual green chromaticity and green the usual red one, so a reader that ignores
      // the profile shows the two exchanged.
      return RgbProfile({0.30, 0.60, 0.64, 0.33, 0.15, 0.06}, "Red and green swapped");
    case TestProfile::Gray:
      return GreyProfile(2.2);
    case TestProfile::Srgb:
      break;
  }
  return SrgbProfile();
}

void PutBe32(std::string &out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND is
// therefore 12 bytes: length 0, four of type, four of checksum.
std::string Chunk(const char type[4], const std::string &data) {
  std::string chunk;
  PutBe32(chunk, std::uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  chunk += body;
  PutBe32(chunk,
          std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
  return chunk;
}

std::string Deflated(const std::string &data) {
  // Starts as the worst-case size and is overwritten with the real one, to which the string is
  // then cut.
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                      reinterpret_cast<const Bytef *>(data.data()), uLong(data.size()), 9),
            Z_OK);
  out.resize(size);
  return out;
}

}  // namespace

std::string TaggedPng(TestProfile profile, int width, int height, const std::uint8_t rgb[3]) {
  std::string header;
  PutBe32(header, std::uint32_t(width));
  PutBe32(header, std::uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  const std::vector<std::uint8_t> bytes = ProfileBytes(profile);
  // The profile name, its terminator and a zero for the compression method. The explicit length
  // keeps the zeros, where a plain literal would end at the first.
  const std::string iccp =
      std::string("ICC\0\0", 5) + Deflated(std::string(bytes.begin(), bytes.end()));
  std::string rows;
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter type 0, so two RGB pixels take 7 bytes.
    rows += '\0';
    for (int x = 0; x < width; ++x) rows.append(reinterpret_cast<const char *>(rgb), 3);
  }
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("iCCP", iccp) +
         Chunk("IDAT", Deflated(rows)) + Chunk("IEND", "");
}

// lcms2 stamps a profile it saves with the time, so each is made once and kept: two calls
// must give the same bytes.
std::vector<std::uint8_t> ProfileBytes(TestProfile profile) {
  static std::map<TestProfile, std::vector<std::uint8_t>> made;
  static std::mutex lock;
  // Held while the profile is made, so that two threads cannot each make one with different time
  // stamps.
  std::lock_guard<std::mutex> hold(lock);
  if (auto found = made.find(profile); found != made.end()) return found->second;
  std::vector<std::uint8_t> bytes = Made(profile);
  EXPECT_FALSE(bytes.empty()) << "lcms2 made no profile";
  // An empty result is not kept, so a later call tries again.
  if (!bytes.empty()) made[profile] = bytes;
  return bytes;
}

std::vector<std::uint8_t> ConvertedToSrgb(TestProfile profile,
                                          const std::vector<std::uint8_t> &samples, int channels) {
  return ConvertedToSrgb(ProfileBytes(profile), samples, channels);
}

std::vector<std::uint8_t> ConvertedToSrgb(const std::vector<std::uint8_t> &profile,
                                          const std::vector<std::uint8_t> &samples, int channels,
                                          bool inverted) {
  cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  // `inverted` matters only for four channels; any count other than 1 or 3 is read as CMYK.
  const cmsUInt32Number format = channels == 1   ? TYPE_GRAY_8
                                 : channels == 3 ? TYPE_RGB_8
                                 : inverted      ? TYPE_CMYK_8_REV
                                                 : TYPE_CMYK_8;
  cmsHTRANSFORM transform = cmsCreateTransform(from, format, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  // Three bytes for each whole pixel: 8 CMYK bytes are 2 pixels and give 6. Without a transform
  // they stay zero and the test fails.
  std::vector<std::uint8_t> out(samples.size() / channels * 3);
  EXPECT_NE(transform, nullptr);
  if (transform != nullptr) {
    cmsDoTransform(transform, samples.data(), out.data(),
                   cmsUInt32Number(samples.size() / channels));
    cmsDeleteTransform(transform);
  }
  if (from != nullptr) cmsCloseProfile(from);
  cmsCloseProfile(to);
  return out;
}

}  // namespace qvxtest
