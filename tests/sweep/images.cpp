#include "images.hpp"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "corpus_files.hpp"
#include "made_photos.hpp"

namespace sweep {
namespace {

const std::string kMade = "made/";

std::string MadeFolder() { return std::string(QVX_DEFAULT_BUILD_DIR) + "/sweep-images"; }

// Writes the file through a name of its own and renames it, so that shards started side by
// side never read a half-written file.
bool WriteMade(const std::string &name, const qvxtest::Bytes &bytes) {
  if (bytes.empty()) return false;
  std::filesystem::create_directories(MadeFolder());
  const std::string path = MadeFolder() + "/" + name;
  const std::string part = path + "." + std::to_string(getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

std::vector<std::string> SweepImages(bool full) {
  // A PNG with alpha, a JPEG photo, a TIFF of three pages, a GIF of three frames, an RLE4 BMP.
  std::vector<std::string> images = {"png/basn6a08.png", "jpeg/hopper.jpg", "tiff/multipage.tiff",
                                     "gif/duplicate_frame.gif", "bmp/pal4rle.bmp"};
  if (!full) return {images.front()};
  qvxtest::WebpStill webp;
  webp.alpha = true;
  if (WriteMade("still.webp", qvxtest::MakeWebp(webp))) images.push_back(kMade + "still.webp");
  qvxtest::HeifStill heif;
  if (WriteMade("still.heic", qvxtest::MakeHeif(heif))) images.push_back(kMade + "still.heic");
  return images;
}

std::string ImagePath(const std::string &image) {
  if (image.rfind(kMade, 0) == 0) return MadeFolder() + "/" + image.substr(kMade.size());
  return qvxtest::CorpusPath(image);
}

}  // namespace sweep
