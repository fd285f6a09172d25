// FSRefs: from paths and back (links followed, folders told apart), the errors for missing
// items and small buffers, FSRefs this library did not make, and file URLs of FSRefs.
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "CoreServices/FilePaths.hpp"
#include "fault/fault.h"
#include "file_fixture.hpp"

namespace {

// Borrows the string's memory, so a temporary argument lasts just long enough for the call it is
// passed to.
const UInt8 *Bytes(const std::string &path) {
  return reinterpret_cast<const UInt8 *>(path.c_str());
}

// The path of an FSRef, or the error as text.
std::string PathOf(const FSRef &ref) {
  UInt8 path[1024];
  OSStatus error = FSRefMakePath(&ref, path, sizeof path);
  // Errors come back as text, so one comparison checks either the path or the failure.
  return error == noErr ? reinterpret_cast<const char *>(path) : "error " + std::to_string(error);
}

std::string UrlTextOf(const FSRef &ref) {
  CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
  if (url == nullptr) return "<nil>";
  // The text is copied before the release, because the C string belongs to the URL's string.
  std::string text = CFStringGetCStringPtr(CFURLGetString(url), kCFStringEncodingUTF8);
  CFRelease(url);
  return text;
}

using FSRefTest = FileTest;

TEST_F(FSRefTest, PathsBecomeFSRefsAndComeBack) {
  char here[1024];
  // The expected answer for ".", which must resolve to the absolute path of the working directory.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  struct Case {
    std::string path;
    std::string resolved;
    bool directory;
  };
  // The resolved path has no trailing slash, no ".." and no link left in it, whichever way the
  // item was named.
  const Case cases[] = {
      {in_folder(kFile), in_folder(kFile), false},
      {in_folder(kSubfolder), in_folder(kSubfolder), true},
      {in_folder(kSubfolder) + "/", in_folder(kSubfolder), true},
      {in_folder(kSubfolder) + "/../" + kComposed, in_folder(kComposed), false},
      {in_folder(kLink), in_folder(kFile), false},
      {"/", "/", true},
      {".", here, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    FSRef ref;
    // Starts out as the wrong answer, so a call that leaves the flag unset fails the check below.
    Boolean directory = !c.directory;
    ASSERT_EQ(FSPathMakeRef(Bytes(c.path), &ref, &directory), noErr);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(PathOf(ref), c.resolved);
  }
}

TEST_F(FSRefTest, MissingItemsAndBadArguments) {
  FSRef ref;
  EXPECT_EQ(FSPathMakeRef(Bytes(in_folder("missing.png")), &ref, nullptr), fnfErr);
  // A missing folder on the way gives the same error as a missing item at the end.
  EXPECT_EQ(FSPathMakeRef(Bytes(in_folder("missing/a.png")), &ref, nullptr), fnfErr);
  EXPECT_EQ(FSPathMakeRef(Bytes(in_folder(kFile) + "/x"), &ref, nullptr), fnfErr)
      << "a file is no folder";
  // Bad arguments are told apart from missing items: an empty path, a null path and a null FSRef
  // are parameter errors, and a name of 5000 bytes is a bad name.
  EXPECT_EQ(FSPathMakeRef(Bytes(""), &ref, nullptr), paramErr);
  EXPECT_EQ(FSPathMakeRef(nullptr, &ref, nullptr), paramErr);
  EXPECT_EQ(FSPathMakeRef(Bytes(folder()), nullptr, nullptr), paramErr);
  EXPECT_EQ(FSPathMakeRef(Bytes(std::string(5000, 'x')), &ref, nullptr), bdNamErr);
}

TEST_F(FSRefTest, OnePathIsEnteredOnce) {
  FSRef first, second, other;
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &first, nullptr), noErr);
  // Taken after the file was entered, so a second entry made for the link would show as growth.
  std::size_t size = cs::file_table_size();
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kLink)), &second, nullptr), noErr);
  EXPECT_EQ(cs::file_table_size(), size) << "the link resolves to the same path";
  // Equal paths give FSRefs that are equal byte for byte, not merely ones that compare as the
  // same.
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  EXPECT_EQ(FSCompareFSRefs(&first, &second), noErr);
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kSubfolder)), &other, nullptr), noErr);
  EXPECT_EQ(FSCompareFSRefs(&first, &other), errFSRefsDifferent);
}

TEST_F(FSRefTest, FSRefsNotMadeHereAreRefused) {
  FSRef real;
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &real, nullptr), noErr);
  // Five FSRefs that must be refused: all zeros, one repeated byte, and three copies of a real one
  // with a single change each. The copies show that a nearly right record is not enough.
  FSRef zeroed{};
  FSRef filled;
  std::memset(&filled, 0x5A, sizeof filled);
  FSRef wrong_check = real;
  wrong_check.hidden[8] ^= 1;
  FSRef other_key = real;
  other_key.hidden[4] ^= 1;
  FSRef trailing = real;
  // The last of the 80 bytes: even a change at the very end of the record must be noticed.
  trailing.hidden[79] = 1;
  for (const FSRef *bogus : {&zeroed, &filled, &wrong_check, &other_key, &trailing}) {
    SCOPED_TRACE(bogus - &zeroed);
    // The marker in the first byte shows whether a refused call wrote to the buffer.
    UInt8 path[256] = {'x'};
    EXPECT_EQ(FSRefMakePath(bogus, path, sizeof path), paramErr);
    EXPECT_EQ(path[0], 'x') << "nothing is written";
    EXPECT_EQ(CFURLCreateFromFSRef(nullptr, bogus), nullptr);
    EXPECT_EQ(FSCompareFSRefs(bogus, &real), paramErr);
    std::string out;
    EXPECT_FALSE(cs::path_of_fsref(bogus, out));
  }
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, nullptr), nullptr);
}

TEST_F(FSRefTest, BufferMustHoldThePathAndItsTerminator) {
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &ref, nullptr), noErr);
  std::string path = in_folder(kFile);
  // Exactly the path and its terminator. One byte less must be refused, even though the text
  // without its terminator would fit.
  std::string buffer(path.size() + 1, 'x');
  auto *bytes = reinterpret_cast<UInt8 *>(buffer.data());
  EXPECT_EQ(FSRefMakePath(&ref, bytes, path.size()), pathTooLongErr);
  ASSERT_EQ(FSRefMakePath(&ref, bytes, path.size() + 1), noErr);
  // Compares the terminator as well, which takes the place of the last 'x'.
  EXPECT_EQ(buffer, path + '\0');
}

TEST_F(FSRefTest, FSRefOfARemovedItemFindsNothing) {
  std::string path = in_folder("gone.png");
  make_file(path);
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(Bytes(path), &ref, nullptr), noErr);
  ASSERT_EQ(unlink(path.c_str()), 0);
  // Asking for the path or the URL looks for the item on disk, so both fail once it is gone, while
  // cs::path_of_fsref below still answers with the path on record.
  EXPECT_EQ(PathOf(ref), "error " + std::to_string(fnfErr));
  EXPECT_EQ(UrlTextOf(ref), "<nil>");
  std::string kept;
  EXPECT_TRUE(cs::path_of_fsref(&ref, kept));
  EXPECT_EQ(kept, path) << "the FSRef still stands for its path";
}

TEST_F(FSRefTest, FileUrlsOfFSRefs) {
  FSRef file, subfolder, composed;
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &file, nullptr), noErr);
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kSubfolder)), &subfolder, nullptr), noErr);
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kComposed)), &composed, nullptr), noErr);
  // The folder's path goes in unescaped, so these checks count on a temporary folder whose name
  // needs no escaping.
  std::string base = "file://localhost" + folder();
  EXPECT_EQ(UrlTextOf(file), base + "/a%20b.png");
  EXPECT_EQ(UrlTextOf(subfolder), base + "/sub/") << "a folder's URL ends in a slash";
  // Each UTF-8 byte is escaped by itself: C3 A9 becomes %C3%A9, as the space above became %20.
  EXPECT_EQ(UrlTextOf(composed), base + "/caf%C3%A9.txt");

  // The way back: the folder's URL ends in a slash, yet it must lead to an FSRef equal to the one
  // it was made from.
  CFURLRef url = CFURLCreateFromFSRef(nullptr, &subfolder);
  FSRef back;
  ASSERT_TRUE(CFURLGetFSRef(url, &back));
  EXPECT_EQ(FSCompareFSRefs(&back, &subfolder), noErr);
  CFRelease(url);
  // A URL that is not a file URL has no FSRef, so the call must answer false.
  CFURLRef web = CFURLCreateWithString(nullptr, CFSTR("http://host/a.png"), nullptr);
  EXPECT_FALSE(CFURLGetFSRef(web, &back));
  CFRelease(web);
}

TEST_F(FSRefTest, TableFaultRefusesOnlyNewPaths) {
  FSRef ref;
  // Entered before the fault is armed, so the last call below can find it in the table.
  ASSERT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &ref, nullptr), noErr);
  qvx_fault_arm("cs.file.table", 1, true);
  EXPECT_EQ(FSPathMakeRef(Bytes(in_folder(kComposed)), &ref, nullptr), memFullErr);
  EXPECT_EQ(FSPathMakeRef(Bytes(in_folder(kFile)), &ref, nullptr), noErr)
      << "a path already entered needs no new entry";
}

// The records must match byte for byte. FSSpec is packed: 2 bytes, then 4, then a 64-byte name
// make 70, and parID sits at 2 where natural alignment would put it at 4. HFSUniStr255 is a 2-byte
// length and 255 units of 2 bytes, 512 in all.
TEST(FileRecordsTest, HaveThePlatformLayout) {
  EXPECT_EQ(sizeof(FSRef), 80u);
  EXPECT_EQ(sizeof(FSSpec), 70u);
  EXPECT_EQ(offsetof(FSSpec, parID), 2u);
  EXPECT_EQ(offsetof(FSSpec, name), 6u);
  EXPECT_EQ(sizeof(HFSUniStr255), 512u);
  EXPECT_EQ(offsetof(HFSUniStr255, unicode), 2u);
}

}  // namespace
