/*
 * Finds the corpus folder, reads whole files and turns the manifest into rows, whose sizes are
 * then compared as text with the sizes a test loaded.
 */
#include "corpus_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace qvxtest {

std::string CorpusDir() {
  const char *dir = std::getenv("QVX_CORPUS");
  // An empty variable counts as unset. The fallback is relative, so it depends on the working
  // directory.
  const std::filesystem::path path = dir != nullptr && *dir != '\0' ? dir : "../shared/corpus";
  return std::filesystem::absolute(path).lexically_normal().string();
}

std::string CorpusPath(const std::string &name) { return CorpusDir() + "/" + name; }

std::vector<std::uint8_t> FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ManifestRow> ReadManifest() {
  std::ifstream in(CorpusDir() + "/MANIFEST.tsv");
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    // Lines with fewer than six fields are dropped, and the fifth field, f[4], is skipped.
    if (f.size() >= 6) rows.push_back({f[0], f[1], f[2], f[3], f[5]});
  }
  return rows;
}

// The corpus files whose orientation (EXIF or TIFF tag) turns them by a quarter.
const std::set<std::string> kQuarterTurned = {
    "jpeg/hopper_orientation_6.jpg",
    "jpeg/hopper_orientation_8.jpg",
    "tiff/g4_orientation_6.tif",
};

void ExpectManifestSizes(const ManifestRow &row, const LoadedSizes &loaded) {
  const bool turned = kQuarterTurned.count(row.path) > 0;
  // For a turned file listed as 100 by 60, the oriented size must be 60 by 100 and the stored size
  // 100 by 60.
  EXPECT_EQ(loaded.oriented_width, turned ? row.height : row.width);
  EXPECT_EQ(loaded.oriented_height, turned ? row.width : row.height);
  EXPECT_EQ(loaded.stored_width, row.width);
  EXPECT_EQ(loaded.stored_height, row.height);
}

}  // namespace qvxtest
