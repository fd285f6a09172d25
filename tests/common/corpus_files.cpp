#include "corpus_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qvxtest {

std::string CorpusDir() {
  const char *dir = std::getenv("QVX_CORPUS");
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
    if (f.size() >= 6) rows.push_back({f[0], f[1], f[2], f[3], f[5]});
  }
  return rows;
}

}  // namespace qvxtest
