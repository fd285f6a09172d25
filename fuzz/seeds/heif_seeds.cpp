// HEIF seeds, written by libheif with x265: 8-bit RGB and RGBA, 10-bit, turned and mirrored
// (irot, imir), two top-level images with the second primary, an Exif item with a resolution,
// an ICC profile, an nclx box of Display P3, and files cut short in the boxes and in the
// image data.
#include <string>

#include "made_photos.hpp"
#include "seeds.hpp"

namespace seeds {

namespace {

qvxtest::HeifStill still(int width, int height) {
  qvxtest::HeifStill s;
  s.width = width;
  s.height = height;
  s.quality = 60;
  return s;
}

}  // namespace

void heif_seeds(Seeds &out) {
  const Bytes plain = qvxtest::MakeHeif(still(16, 12));
  out.push_back({"rgb8.heic", plain});
  qvxtest::HeifStill s = still(16, 12);
  s.alpha = true;
  out.push_back({"alpha8.heic", qvxtest::MakeHeif(s)});
  s = still(16, 12);
  s.bits = 10;
  out.push_back({"rgb10.heic", qvxtest::MakeHeif(s)});
  for (int orientation : {2, 6}) {
    s = still(16, 12);
    s.orientation = orientation;
    out.push_back({"orientation" + std::to_string(orientation) + ".heic", qvxtest::MakeHeif(s)});
  }
  out.push_back({"two_images.heic", qvxtest::MakeHeifPair(still(8, 8), still(16, 12))});
  s = still(16, 12);
  s.exif = qvxtest::ExifTiff(1, 300);
  out.push_back({"exif.heic", qvxtest::MakeHeif(s)});
  s = still(16, 12);
  s.icc = srgb_profile_bytes();
  out.push_back({"icc.heic", qvxtest::MakeHeif(s)});
  s = still(16, 12);
  s.nclx_primaries = 12;
  out.push_back({"nclx_p3.heic", qvxtest::MakeHeif(s)});
  out.push_back({"cut_boxes.heic", Bytes(plain.begin(), plain.begin() + plain.size() / 4), false});
  out.push_back({"cut_data.heic", Bytes(plain.begin(), plain.end() - 16), false});
}

}  // namespace seeds
