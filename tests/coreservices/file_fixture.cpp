/*
 * Fills each test's scratch folder with the items the tests look up, and compares the number of
 * live IconRefs at the end with the one taken at the start, inside the base fixture's own set-up
 * and tear-down.
 */
#include "file_fixture.hpp"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

const char FileTest::kFile[] = "a b.png";
const char FileTest::kSubfolder[] = "sub";
const char FileTest::kComposed[] = "caf\xC3\xA9.txt";
const char FileTest::kDecomposed[] = "e\xCC\x81t\xC3\xA9.txt";
const char FileTest::kLink[] = "link.png";

void FileTest::SetUp() {
  LeakCheckedTest::SetUp();
  icons_at_start_ = cs::live_icon_refs();
  make_file(in_folder(kFile));
  make_folder(in_folder(kSubfolder));
  make_file(in_folder(kComposed));
  make_file(in_folder(kDecomposed));
  // The target is a bare name, resolved from the link's own folder, so it leads to the file beside
  // it.
  ASSERT_EQ(symlink(kFile, in_folder(kLink).c_str()), 0);
}

void FileTest::TearDown() {
  EXPECT_EQ(cs::live_icon_refs(), icons_at_start_) << "IconRefs left in the table";
  LeakCheckedTest::TearDown();
}

void FileTest::make_file(const std::string &path) {
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  fclose(file);
}

void FileTest::make_folder(const std::string &path) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
}
