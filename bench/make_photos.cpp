// Writes the benchmarks' 12-megapixel photos, made by libheif (x265) and libwebp at quality 85
// from photo-like pixels, as DIR/photo.heic and DIR/photo.webp, for the scripts that time whole
// programs over them.
//
//   make_photos DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "made_photos.hpp"

namespace {

bool Write(const std::string &path, const qvxtest::Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  return !bytes.empty() && out.good();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_photos DIR\n");
    return 2;
  }
  constexpr int kWidth = 4000, kHeight = 3000;
  const qvxtest::Bytes rgba = qvxtest::PhotoLikeRgba(kWidth, kHeight);
  qvxtest::HeifStill heic;
  heic.width = kWidth;
  heic.height = kHeight;
  heic.quality = 85;
  heic.rgba = rgba;
  const std::string dir = argv[1];
  if (!Write(dir + "/photo.heic", qvxtest::MakeHeif(heic)) ||
      !Write(dir + "/photo.webp", qvxtest::MakeWebp({kWidth, kHeight, false, false, 85, rgba}))) {
    std::fprintf(stderr, "make_photos: cannot write the photos into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
