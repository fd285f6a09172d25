// Seeds with colour profiles, for the profile readers: PNG iCCP (good, on the wrong pixels,
// damaged) and sRGB; JPEG APP2 ICC chunks joined, missing, repeated, out of order and with
// disagreeing counts; TIFF profile tags on some pages and not others. The profiles are made by
// lcms2 (an RGB one from primaries, a grey one, a Lab one that fits no pixels) and cut short.
#include <zlib.h>

#include <cstring>

#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "made_profiles.hpp"
#include "seeds.hpp"

namespace seeds {
namespace {

Bytes cut(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// A small picture of the model carrying `profile` as given (unchecked, so that a profile that
// does not fit is written too), encoded in the format.
Bytes tagged(imaging::Format format, imaging::ColorModel model, const Bytes &profile) {
  const int samples = model == imaging::ColorModel::Gray ? 1 : 3;
  imaging::Bitmap b;
  if (!imaging::allocate(b, 9, 7, 8, samples, false, model)) return {};
  const Bytes pixels = picture(9, 7, samples);
  std::memcpy(b.row(0), pixels.data(), pixels.size());
  if (!profile.empty()) {
    auto p = std::make_shared<imaging::ColorProfile>();
    p->bytes = profile;
    p->space = model;
    b.profile = p;
  }
  imaging::EncodedBytes out;
  if (!imaging::encode(format, b, {}, out)) return {};
  return Bytes(out.begin(), out.end());
}

Bytes png_chunk(const char *type, const Bytes &data) {
  Bytes c;
  put_be32(c, std::uint32_t(data.size()));
  put_text(c, std::string(type, 4));
  c.insert(c.end(), data.begin(), data.end());
  put_be32(c, std::uint32_t(crc32(crc32(0, nullptr, 0), c.data() + 4, uInt(c.size() - 4))));
  return c;
}

// An untagged RGB PNG with the chunk put right after IHDR.
Bytes png_with(const Bytes &chunk) {
  Bytes file = tagged(imaging::Format::PNG, imaging::ColorModel::RGB, {});
  if (file.size() < 33) return {};
  file.insert(file.begin() + 33, chunk.begin(), chunk.end());
  return file;
}

Bytes iccp(const Bytes &profile, bool damage) {
  Bytes data = {'I', 'C', 'C', 0, 0};
  uLongf size = compressBound(uLong(profile.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, profile.data(), uLong(profile.size()), 9);
  packed.resize(size);
  if (damage && packed.size() > 8) packed[packed.size() / 2] ^= 0xff;
  data.insert(data.end(), packed.begin(), packed.end());
  return png_chunk("iCCP", data);
}

// APP2 ICC segments over thirds of the profile, as (third, sequence, count) list them, spliced
// into an untagged RGB JPEG after SOI.
struct Chunk {
  int third, sequence, count;
};
Bytes jpeg_with(const Bytes &profile, std::initializer_list<Chunk> chunks) {
  Bytes file = tagged(imaging::Format::JPEG, imaging::ColorModel::RGB, {});
  if (file.size() < 2) return {};
  const std::size_t third = profile.size() / 3;
  Bytes segments;
  for (const Chunk &c : chunks) {
    const std::size_t begin = std::size_t(c.third) * third;
    const std::size_t end = c.third == 2 ? profile.size() : begin + third;
    segments.push_back(0xff);
    segments.push_back(0xe2);
    put_be16(segments, std::uint32_t(2 + 14 + end - begin));
    put_text(segments, "ICC_PROFILE");
    segments.push_back(0);
    segments.push_back(std::uint8_t(c.sequence));
    segments.push_back(std::uint8_t(c.count));
    segments.insert(segments.end(), profile.begin() + std::ptrdiff_t(begin),
                    profile.begin() + std::ptrdiff_t(end));
  }
  file.insert(file.begin() + 2, segments.begin(), segments.end());
  return file;
}

}  // namespace

void png_profile_seeds(Seeds &out) {
  const Bytes rgb = qvxtest::RgbProfile(qvxtest::kAdobeRgbPrimaries);
  out.push_back({"icc-rgb.png", tagged(imaging::Format::PNG, imaging::ColorModel::RGB, rgb)});
  out.push_back({"icc-grey.png", tagged(imaging::Format::PNG, imaging::ColorModel::Gray,
                                        qvxtest::GreyProfile(1.8))});
  out.push_back({"icc-grey-on-rgb.png", png_with(iccp(qvxtest::GreyProfile(1.8), false))});
  out.push_back({"icc-lab.png", png_with(iccp(qvxtest::LabProfile(), false))});
  out.push_back({"icc-cut.png", png_with(iccp(cut(rgb), false))});
  out.push_back({"icc-damaged-zlib.png", png_with(iccp(rgb, true))});
  out.push_back({"icc-srgb-chunk.png", png_with(png_chunk("sRGB", {0}))});
}

void jpeg_profile_seeds(Seeds &out) {
  const Bytes rgb = qvxtest::RgbProfile(qvxtest::kAdobeRgbPrimaries);
  out.push_back({"icc-rgb.jpg", tagged(imaging::Format::JPEG, imaging::ColorModel::RGB, rgb)});
  out.push_back({"icc-grey.jpg", tagged(imaging::Format::JPEG, imaging::ColorModel::Gray,
                                        qvxtest::GreyProfile(1.8))});
  out.push_back({"icc-three-chunks.jpg", jpeg_with(rgb, {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}})});
  out.push_back({"icc-missing-chunk.jpg", jpeg_with(rgb, {{0, 1, 3}, {2, 3, 3}})});
  out.push_back(
      {"icc-repeated-chunk.jpg", jpeg_with(rgb, {{0, 1, 3}, {1, 2, 3}, {1, 2, 3}, {2, 3, 3}})});
  out.push_back({"icc-out-of-order.jpg", jpeg_with(rgb, {{0, 1, 3}, {2, 3, 3}, {1, 2, 3}})});
  out.push_back({"icc-counts-disagree.jpg", jpeg_with(rgb, {{0, 1, 3}, {1, 2, 4}, {2, 3, 3}})});
  out.push_back(
      {"icc-lab.jpg", jpeg_with(qvxtest::LabProfile(), {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}})});
}

void tiff_profile_seeds(Seeds &out) {
  out.push_back({"icc-rgb.tif", tagged(imaging::Format::TIFF, imaging::ColorModel::RGB,
                                       qvxtest::RgbProfile(qvxtest::kAdobeRgbPrimaries))});
  out.push_back({"icc-rgb-on-grey.tif", tagged(imaging::Format::TIFF, imaging::ColorModel::Gray,
                                               qvxtest::RgbProfile(qvxtest::kAdobeRgbPrimaries))});
  out.push_back({"icc-cut.tif", tagged(imaging::Format::TIFF, imaging::ColorModel::RGB,
                                       cut(qvxtest::RgbProfile(qvxtest::kAdobeRgbPrimaries)))});
}

}  // namespace seeds
