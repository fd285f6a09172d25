// The fixture of the File Manager and Icon Services tests: a temporary folder of its own per
// test holding a file, a folder, a file with a precomposed name (U+00E9), a file whose name is
// stored decomposed (e + U+0301), and a symbolic link to the file; all removed at the end.
// Each test must also end with the Core Foundation objects and IconRefs it began with.
#pragma once

#include <string>

#include "CoreServices/CoreServices.h"
#include "CoreServices/IconSources.hpp"
#include "leak_checked_test.hpp"
#include "scratch_folder.hpp"

class FileTest : public LeakCheckedTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder (resolved, so that it is what FSRefs give back) and paths in it.
  const std::string &folder() const { return folder_.path(); }
  std::string in_folder(const std::string &name) const { return folder_ / name; }
  // Makes an empty file or a folder at the path and removes it with the rest.
  void make_file(const std::string &path);
  void make_folder(const std::string &path);

  static const char kFile[];        // "a b.png"
  static const char kSubfolder[];   // "sub"
  static const char kComposed[];    // "caf\xC3\xA9.txt"
  static const char kDecomposed[];  // "e\xCC\x81t\xC3\xA9.txt" as stored: "e" U+0301 "t" U+00E9
  static const char kLink[];        // "link.png", to kFile

 private:
  qvxtest::ScratchFolder folder_;
  std::size_t icons_at_start_ = 0;
};
