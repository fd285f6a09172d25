// A fresh folder per test for the files it makes, removed with everything in it at the end (its
// path resolved, so that it is the path the File Manager gives back); files written and read
// whole.
#pragma once

#include <string>
#include <vector>

namespace qvxtest {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;

  const std::string &path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // The names in the folder (hidden ones too), sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &bytes);

}  // namespace qvxtest
