// The shared image corpus as tests see it: its folder (QVX_CORPUS, set by CTest, or
// ../shared/corpus from the project folder), whole files, and the manifest of what each file
// must do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvxtest {

// The corpus folder, absolute.
std::string CorpusDir();
// The absolute path of a corpus file given relative to the corpus folder ("png/basn6a08.png").
std::string CorpusPath(const std::string &name);
// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> FileBytes(const std::string &path);

// One line of MANIFEST.tsv. Width and height are "-" where the manifest gives none; expected
// is "decodes", "must-fail" or "either".
struct ManifestRow {
  std::string path, format, width, height, expected;
};
std::vector<ManifestRow> ReadManifest();

// The pixel size of a file's first page as loaded with its orientation applied and as stored.
struct LoadedSizes {
  std::string oriented_width, oriented_height, stored_width, stored_height;
};
// Expects the manifest's size for a "decodes" row: as stored, and with width and height swapped
// when the loaded size has the file's orientation applied and it turns the image by a quarter.
void ExpectManifestSizes(const ManifestRow &row, const LoadedSizes &loaded);

}  // namespace qvxtest
