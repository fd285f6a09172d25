#include "file_fixture.hpp"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

const char FileTest::kFile[] = "a b.png";
const char FileTest::kSubfolder[] = "sub";
const char FileTest::kComposed[] = "caf\xC3\xA9.txt";
const char FileTest::kDecomposed[] = "e\xCC\x81t\xC3\xA9.txt";
const char FileTest::kLink[] = "link.png";

void FileTest::SetUp() {
  LeakCheckedTest::SetUp();
  icons_at_start_ = cs::live_icon_refs();
  char pattern[] = "/tmp/qvx-files-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(pattern, resolved), nullptr);
  folder_ = resolved;
  make_file(in_folder(kFile));
  make_folder(in_folder(kSubfolder));
  make_file(in_folder(kComposed));
  make_file(in_folder(kDecomposed));
  ASSERT_EQ(symlink(kFile, in_folder(kLink).c_str()), 0);
  made_.push_back(in_folder(kLink));
}

void FileTest::TearDown() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) remove(it->c_str());
  rmdir(folder_.c_str());
  EXPECT_EQ(cs::live_icon_refs(), icons_at_start_) << "IconRefs left in the table";
  LeakCheckedTest::TearDown();
}

void FileTest::make_file(const std::string &path) {
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  fclose(file);
  made_.push_back(path);
}

void FileTest::make_folder(const std::string &path) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  made_.push_back(path);
}
