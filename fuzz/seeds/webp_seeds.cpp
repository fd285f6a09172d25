// WebP seeds, written by libwebp: lossy and lossless stills with and without alpha, a scaled
// photo-like lossy one, an animation whose first frame sits inside its canvas, EXIF
// orientation and resolution, an ICCP profile, and files cut short in the container and in
// the bitstream.
#include "made_photos.hpp"
#include "seeds.hpp"

namespace seeds {

void webp_seeds(Seeds &out) {
  using qvxtest::WebpStill;
  const Bytes lossy = qvxtest::MakeWebp(WebpStill{16, 12, false, false});
  out.push_back({"lossy.webp", lossy});
  out.push_back({"lossy_alpha.webp", qvxtest::MakeWebp(WebpStill{16, 12, false, true})});
  out.push_back({"lossless.webp", qvxtest::MakeWebp(WebpStill{16, 12, true, false})});
  out.push_back({"lossless_alpha.webp", qvxtest::MakeWebp(WebpStill{16, 12, true, true})});
  out.push_back({"photo.webp", qvxtest::MakeWebp(WebpStill{48, 32, false, false, 70,
                                                           qvxtest::PhotoLikeRgba(48, 32)})});
  out.push_back({"animated.webp", qvxtest::MakeAnimatedWebp(16, 12, 3, 4, 2)});
  out.push_back(
      {"exif_rotated.webp", qvxtest::WithWebpChunks(lossy, qvxtest::ExifTiff(6, 144), {})});
  out.push_back({"iccp.webp", qvxtest::WithWebpChunks(lossy, {}, srgb_profile_bytes())});
  out.push_back({"cut_header.webp", Bytes(lossy.begin(), lossy.begin() + 20), false});
  out.push_back(
      {"cut_bitstream.webp", Bytes(lossy.begin(), lossy.end() - lossy.size() / 3), false});
}

}  // namespace seeds
