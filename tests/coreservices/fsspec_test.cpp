// FSSpecs: made from paths (also of items that do not exist yet) and from a folder and a
// name, their Mac Roman names, and the FSRefs they lead to.
#include <algorithm>
#include <string>

#include "CoreServices/FilePaths.hpp"
#include "fault/fault.h"
#include "file_fixture.hpp"

namespace {

// The first byte of a Pascal string is its length and there is no terminator, so the length has to
// be passed on.
std::string NameOf(const FSSpec &spec) {
  return std::string(reinterpret_cast<const char *>(spec.name + 1), spec.name[0]);
}

// A Pascal string of the bytes.
Str255 &Pascal(const std::string &bytes, Str255 &out) {
  // The length must fit in one byte, so the bytes passed may number at most 255, which is also
  // what the buffer holds after it.
  out[0] = static_cast<unsigned char>(bytes.size());
  bytes.copy(reinterpret_cast<char *>(out + 1), bytes.size());
  return out;
}

// Goes from the FSSpec through an FSRef to a path, or gives the error as text, so one string
// covers both outcomes.
std::string PathOfSpec(const FSSpec &spec) {
  FSRef ref;
  OSErr error = FSpMakeFSRef(&spec, &ref);
  if (error != noErr) return "error " + std::to_string(error);
  std::string path;
  cs::path_of_fsref(&ref, path);
  return path;
}

// The folder ID of an FSSpec, read out of the packed record (a reference to it would be
// misaligned).
SInt32 ParentOf(const FSSpec &spec) { return spec.parID; }

// Reads a folder's ID from the FSSpec of a made-up item in it. The result is ignored because a
// missing item still gets its parID filled in; the folder itself must exist.
SInt32 FolderIdOf(const std::string &folder) {
  FSSpec inside;
  cs::fsspec_from_path(folder + "/anything", &inside);
  return inside.parID;
}

using FSSpecTest = FileTest;

TEST_F(FSSpecTest, PathsGiveTheirFolderAndMacRomanName) {
  struct Case {
    std::string path;
    OSErr error;
    std::string name;      // Mac Roman
    std::string found_at;  // what FSpMakeFSRef leads to, or its error
  };
  // In Mac Roman é is the single byte 8E, whether the path spells it as C3 A9 or as e and U+0301.
  // The last case climbs back out of the subfolder, so it must be named after the test's folder,
  // the text behind its last slash.
  const Case cases[] = {
      {in_folder(kFile), noErr, "a b.png", in_folder(kFile)},
      {in_folder(kSubfolder) + "/", noErr, "sub", in_folder(kSubfolder)},
      {in_folder(kComposed), noErr, "caf\x8E.txt", in_folder(kComposed)},
      // Stored decomposed, named composed, and found again by its composed name.
      {in_folder(kDecomposed), noErr, "\x8Et\x8E.txt", in_folder(kDecomposed)},
      {in_folder("new \xC3\xA9.png"), fnfErr, "new \x8E.png", "error -43"},
      {in_folder(kSubfolder) + "/..", noErr, folder().substr(folder().rfind('/') + 1), folder()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    FSSpec spec;
    // A missing item reports fnfErr yet still gets a complete FSSpec, so the checks below apply to
    // it too.
    ASSERT_EQ(cs::fsspec_from_path(c.path, &spec), c.error);
    EXPECT_EQ(spec.vRefNum, kQVXVolumeRefNum);
    EXPECT_EQ(NameOf(spec), c.name);
    EXPECT_EQ(PathOfSpec(spec), c.found_at);
  }
  FSSpec file, sub_item;
  cs::fsspec_from_path(in_folder(kFile), &file);
  cs::fsspec_from_path(in_folder(kSubfolder) + "/x", &sub_item);
  EXPECT_NE(ParentOf(file), ParentOf(sub_item)) << "each folder has its own ID";
  // Asking again by way of another item gives the same ID, so an ID belongs to the folder and not
  // to the request.
  EXPECT_EQ(FolderIdOf(folder()), ParentOf(file));
}

TEST_F(FSSpecTest, TheRootIsTheUnnamedItemOfItsParent) {
  FSSpec root;
  // The root has no name and no folder above it, so it gets an empty name and the special parent
  // fsRtParID. An item directly inside it has fsRtDirID as its parent.
  ASSERT_EQ(cs::fsspec_from_path("/", &root), noErr);
  EXPECT_EQ(ParentOf(root), fsRtParID);
  EXPECT_EQ(root.name[0], 0);
  EXPECT_EQ(PathOfSpec(root), "/");
  FSSpec top;
  ASSERT_EQ(cs::fsspec_from_path("/tmp", &top), noErr);
  EXPECT_EQ(ParentOf(top), fsRtDirID);
}

TEST_F(FSSpecTest, NamesThatCannotBeAreRefused) {
  // One byte past the 63 that an FSSpec's name can hold. The same name with 63 bytes is accepted
  // and is merely not found.
  std::string long_name(64, 'n');
  struct Case {
    std::string path;
    OSErr error;
  };
  // A missing folder, or a file in the place of one, gives dirNFErr, while a missing item in a
  // folder that exists gives fnfErr. Names that cannot be written in Mac Roman are refused before
  // that matters.
  const Case cases[] = {
      {in_folder("missing/x.png"), dirNFErr},
      {in_folder(kFile) + "/x.png", dirNFErr},
      {in_folder("\xE6\x97\xA5.png"), bdNamErr},  // no Mac Roman form
      {in_folder(long_name), bdNamErr},
      {in_folder(std::string(63, 'n')), fnfErr},
      {in_folder("\xFF.png"), bdNamErr},  // not UTF-8
      {"", paramErr},
  };
  for (const Case &c : cases) {
    FSSpec spec;
    EXPECT_EQ(cs::fsspec_from_path(c.path, &spec), c.error) << c.path;
  }
  EXPECT_EQ(cs::fsspec_from_path(folder(), nullptr), paramErr);
}

TEST_F(FSSpecTest, FolderAndNameMakeTheSameSpec) {
  SInt32 id = FolderIdOf(folder());
  Str255 name;
  FSSpec made, from_path;
  // The name is passed in Mac Roman and must give the same folder and name as the UTF-8 path of
  // the same file.
  ASSERT_EQ(FSMakeFSSpec(kQVXVolumeRefNum, id, Pascal("caf\x8E.txt", name), &made), noErr);
  ASSERT_EQ(cs::fsspec_from_path(in_folder(kComposed), &from_path), noErr);
  EXPECT_EQ(ParentOf(made), ParentOf(from_path));
  EXPECT_EQ(NameOf(made), NameOf(from_path));

  ASSERT_EQ(FSMakeFSSpec(0, id, Pascal("later.png", name), &made), fnfErr)
      << "the default volume is the volume";
  EXPECT_EQ(ParentOf(made), id) << "filled in all the same";
  EXPECT_EQ(NameOf(made), "later.png");
  EXPECT_EQ(PathOfSpec(made), "error -43");

  // Without a name the ID stands for the folder itself, so the result is its own name, with the
  // folder around it as parent.
  FSSpec folder_itself;
  ASSERT_EQ(
      FSMakeFSSpec(kQVXVolumeRefNum, FolderIdOf(in_folder(kSubfolder)), nullptr, &folder_itself),
      noErr);
  EXPECT_EQ(NameOf(folder_itself), "sub");
  EXPECT_EQ(ParentOf(folder_itself), id);
}

TEST_F(FSSpecTest, SpecsThatNameNothingAreRefused) {
  SInt32 id = FolderIdOf(folder());
  Str255 name;
  FSSpec spec;
  struct Case {
    SInt16 volume;
    SInt32 folder_id;
    std::string name;
    OSErr error;
  };
  // Each case must fail the same way through both calls. The parent of the root holds nothing but
  // the root, so a named item in it is refused like an unknown folder. Separators and ".." are
  // refused as names, so a name cannot lead out of its folder.
  const Case cases[] = {
      {kQVXVolumeRefNum, 0x7FFFFF00, "a.png", dirNFErr},
      {kQVXVolumeRefNum, 0, "a.png", dirNFErr},
      {kQVXVolumeRefNum, fsRtParID, "a.png", dirNFErr},
      {-7, id, "a.png", nsvErr},
      {kQVXVolumeRefNum, id, "a:b", bdNamErr},
      {kQVXVolumeRefNum, id, "a/b", bdNamErr},
      {kQVXVolumeRefNum, id, "..", bdNamErr},
      {kQVXVolumeRefNum, id, std::string(64, 'n'), bdNamErr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FSMakeFSSpec(c.volume, c.folder_id, Pascal(c.name, name), &spec), c.error);
    // Filled in by hand, so that FSpMakeFSRef has to do its own checking instead of relying on
    // FSMakeFSSpec.
    FSSpec direct{};
    direct.vRefNum = c.volume;
    direct.parID = c.folder_id;
    // Cut to 63 bytes, because the name field of an FSSpec has no room for more.
    Pascal(c.name.substr(0, 63), name);
    std::copy(name, name + name[0] + 1, direct.name);
    FSRef ref;
    // The name of 64 bytes was cut to a valid one above, so its expected error no longer applies
    // to the second call.
    if (c.name.size() <= 63) {
      EXPECT_EQ(FSpMakeFSRef(&direct, &ref), c.error);
    }
  }
  EXPECT_EQ(FSMakeFSSpec(kQVXVolumeRefNum, id, Pascal("a.png", name), nullptr), paramErr);
  EXPECT_EQ(FSpMakeFSRef(nullptr, nullptr), paramErr);
}

TEST_F(FSSpecTest, FolderOfANewItemNeedsATableEntry) {
  qvx_fault_arm("cs.file.table", 1, true);
  // Made by this test, so the folder has no table entry yet and needs one for its ID. With the
  // fault armed that entry cannot be made, and the call reports memFullErr where it would
  // otherwise give fnfErr.
  make_folder(in_folder("fresh"));
  FSSpec spec;
  EXPECT_EQ(cs::fsspec_from_path(in_folder("fresh") + "/x.png", &spec), memFullErr);
}

}  // namespace
