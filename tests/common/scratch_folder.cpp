/*
 * Makes a uniquely named folder under GoogleTest's temporary directory, lists it and removes it,
 * and moves whole files in binary mode.
 */
#include "scratch_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvxtest {

ScratchFolder::ScratchFolder() {
  std::string pattern = testing::TempDir() + "qvx_test.XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real name, which also
  // serves as the path when it cannot be resolved.
  const char *made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr) << "cannot make " << pattern;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(pattern, error);
  path_ = error ? pattern : resolved.string();
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code reports failure without throwing a filesystem error, which
  // must not escape a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

}  // namespace qvxtest
