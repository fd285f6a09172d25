// Icon Services: IconRefs of files, folders and types, their owners, and values the table
// does not hold.
#include <cstdint>
#include <string>

#include "CoreServices/FilePaths.hpp"
#include "fault/fault.h"
#include "file_fixture.hpp"

namespace {

// Returns an IconRef the caller owns and must release when the call succeeds. The icon starts as a
// non-null dummy and the label as -1, so a caller that expects null proves that a failure clears
// the output, and the check for label 0 proves that success writes it.
IconRef IconOfPath(const std::string &path, OSErr expected = noErr) {
  FSSpec spec;
  cs::fsspec_from_path(path, &spec);
  IconRef icon = reinterpret_cast<IconRef>(1);
  SInt16 label = -1;
  EXPECT_EQ(GetIconRefFromFile(&spec, &icon, &label), expected) << path;
  if (expected == noErr) {
    EXPECT_EQ(label, 0);
  }
  return icon;
}

// Folds the error into a count of 0, which lets a test compare owner counts directly.
UInt16 OwnersOf(IconRef icon) {
  UInt16 owners = 0;
  return GetIconRefOwners(icon, &owners) == noErr ? owners : 0;
}

using IconRefTest = FileTest;

TEST_F(IconRefTest, FilesAndFoldersHaveIconsOfTheirPaths) {
  IconRef file = IconOfPath(in_folder(kLink));
  IconRef subfolder = IconOfPath(in_folder(kSubfolder));
  ASSERT_TRUE(IsValidIconRef(file));
  std::string path;
  ASSERT_TRUE(cs::icon_path(file, &path));
  EXPECT_EQ(path, in_folder(kFile)) << "the link's target";
  std::optional<cs::IconSource> source = cs::icon_source(subfolder);
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->kind, cs::IconSource::Kind::Folder);
  EXPECT_EQ(source->path, in_folder(kSubfolder));
  // Although asked for through the link, the source is of the File kind because the link was
  // resolved first.
  EXPECT_EQ(cs::icon_source(file)->kind, cs::IconSource::Kind::File);
  EXPECT_EQ(ReleaseIconRef(file), noErr);
  EXPECT_EQ(ReleaseIconRef(subfolder), noErr);
}

TEST_F(IconRefTest, TheSameItemSharesOneIconRefUntilItsLastOwnerGoes) {
  IconRef first = IconOfPath(in_folder(kFile));
  IconRef second = IconOfPath(in_folder(kLink));
  // The link resolves to the same file, so both lookups meet in one table entry and the second
  // only adds an owner.
  EXPECT_EQ(first, second);
  EXPECT_EQ(OwnersOf(first), 2);
  EXPECT_EQ(AcquireIconRef(first), noErr);
  EXPECT_EQ(OwnersOf(first), 3);
  // Three owners: one from each of the two lookups and one from AcquireIconRef.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReleaseIconRef(first), noErr);
  EXPECT_FALSE(IsValidIconRef(first));
  EXPECT_EQ(ReleaseIconRef(first), invalidIconRefErr) << "a released IconRef is no IconRef";
  EXPECT_FALSE(cs::icon_path(first, nullptr));
}

TEST_F(IconRefTest, MissingItemsHaveNoIcon) {
  EXPECT_EQ(IconOfPath(in_folder("missing.png"), fnfErr), nullptr);
  FSSpec spec;
  cs::fsspec_from_path(in_folder(kFile), &spec);
  EXPECT_EQ(GetIconRefFromFile(&spec, nullptr, nullptr), paramErr);
  IconRef icon;
  EXPECT_EQ(GetIconRefFromFile(nullptr, &icon, nullptr), paramErr);
  // The file name is still good, but the parent directory ID now names no folder, which gives a
  // different error from a missing file.
  spec.parID = 0x7FFFFF00;
  EXPECT_EQ(GetIconRefFromFile(&spec, &icon, nullptr), dirNFErr);
}

TEST_F(IconRefTest, ValuesTheTableDoesNotHoldAreRefused) {
  IconRef real = IconOfPath(in_folder(kFile));
  // Null, small and arbitrary numbers, an address just inside or past a real entry, and readable
  // memory that is no icon. The functions have to look a value up before reading through it, since
  // most of these need not be readable addresses.
  const uintptr_t bogus_values[] = {0, 1, 0x12345678, reinterpret_cast<uintptr_t>(real) + 4,
                                    reinterpret_cast<uintptr_t>(&real)};
  for (uintptr_t value : bogus_values) {
    SCOPED_TRACE(value);
    auto bogus = reinterpret_cast<IconRef>(value);
    // The 7 must survive, as a refused query writes nothing to its output.
    UInt16 owners = 7;
    EXPECT_FALSE(IsValidIconRef(bogus));
    EXPECT_EQ(AcquireIconRef(bogus), invalidIconRefErr);
    EXPECT_EQ(ReleaseIconRef(bogus), invalidIconRefErr);
    EXPECT_EQ(GetIconRefOwners(bogus, &owners), invalidIconRefErr);
    EXPECT_EQ(owners, 7);
    EXPECT_FALSE(cs::icon_source(bogus).has_value());
    EXPECT_FALSE(cs::icon_path(bogus, nullptr));
  }
  EXPECT_EQ(OwnersOf(real), 1) << "the real one is untouched";
  ReleaseIconRef(real);
}

TEST_F(IconRefTest, TypesHaveIconsWithoutPaths) {
  const OSType png = qvx::FourCharCodeOf("PNGf");
  IconRef by_type = nullptr, again = nullptr, by_extension = nullptr;
  ASSERT_EQ(GetIconRefFromTypeInfo(0, png, nullptr, nullptr, 0, &by_type), noErr);
  ASSERT_EQ(GetIconRefFromTypeInfo(0, png, nullptr, nullptr, 0, &again), noErr);
  // With no type code, the extension alone identifies the icon. It is a separate entry from the
  // PNG type, and its source keeps the extension as text.
  ASSERT_EQ(GetIconRefFromTypeInfo(0, 0, CFSTR("jpg"), nullptr, 0, &by_extension), noErr);
  EXPECT_EQ(by_type, again);
  EXPECT_NE(by_type, by_extension);
  EXPECT_FALSE(cs::icon_path(by_type, nullptr));
  EXPECT_EQ(cs::icon_source(by_type)->type, png);
  EXPECT_EQ(cs::icon_source(by_extension)->extension, "jpg");
  IconRef none = reinterpret_cast<IconRef>(1);
  // With neither a type nor an extension there is nothing to look up, and the output is cleared
  // from its dummy value.
  EXPECT_EQ(GetIconRefFromTypeInfo(0, 0, nullptr, nullptr, 0, &none), paramErr);
  EXPECT_EQ(none, nullptr);
  // The first two are the same IconRef, but each lookup added an owner, so it is released twice.
  for (IconRef icon : {by_type, again, by_extension}) EXPECT_EQ(ReleaseIconRef(icon), noErr);
}

TEST_F(IconRefTest, FaultRefusesNewIconsOnly) {
  IconRef held = IconOfPath(in_folder(kFile));
  // Sticky, so the fault is still armed when the held icon is looked up again below.
  qvx_fault_arm("cs.icon.alloc", 1, true);
  IconOfPath(in_folder(kComposed), memFullErr);
  EXPECT_EQ(IconOfPath(in_folder(kFile)), held) << "an icon the table has needs no entry";
  // Two releases, because the successful second lookup added an owner to the one already held.
  ReleaseIconRef(held);
  ReleaseIconRef(held);
}

}  // namespace
