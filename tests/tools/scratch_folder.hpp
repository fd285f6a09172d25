// A fresh folder per test for inputs and outputs, removed with everything in it at the end;
// files written and read whole; corpus files by their path in the corpus.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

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
bool Exists(const std::string &path);
// The path of a corpus file ("png/basn2c08.png"), from $QVX_CORPUS.
std::string Corpus(const std::string &relative);

}  // namespace tooltest
