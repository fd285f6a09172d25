// Host folder items: making them for existing items and items not made yet, their properties,
// and the FSRef and FSSpec entries as the plug-in calls them, down to the file URL that its
// folder-item conversion builds from them. Each test works in a temporary folder of its own and
// ends with every host object, string, Core Foundation object and IconRef gone.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "CoreServices/CoreServices.h"
#include "CoreServices/FilePaths.hpp"
#include "fault/fault.h"
#include "host/folder_items.hpp"
#include "host/host.hpp"
#include "host/resolver.hpp"
#include "leak_checked_test.hpp"
#include "scratch_folder.hpp"

namespace {

// The host counts are compared from just after the base SetUp to just before the base TearDown, so
// whatever a test makes must be released by the time its body returns. Handles that are locals of
// the body do this by themselves. The scratch folder is a member, so it is still there while
// TearDown runs.
class FolderItemTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    LeakCheckedTest::SetUp();
    // The baseline is taken before the test makes its first item, so the comparison in TearDown is
    // with this state and not with zero.
    counts_ = host::current_counts();
    folder_ = scratch_.path();
    make_file("a b.png");
    // The two accented names are spelled differently on purpose: C3 A9 is the single code point
    // U+00E9, while CC 81 in the next name is the combining accent U+0301 after a plain e. The
    // name tests below depend on both spellings.
    make_file("caf\xC3\xA9.png");
    make_file("e\xCC\x81.png");
    // A fatal failure in SetUp keeps the test body from running, so no test starts with its folder
    // half filled.
    ASSERT_EQ(mkdir(in_folder("sub").c_str(), 0700), 0);
  }
  void TearDown() override {
    // One snapshot serves both the comparison and the message, so the text describes exactly the
    // counts that were compared.
    host::Counts now = host::current_counts();
    EXPECT_EQ(now, counts_) << "before: " << counts_.describe() << "\nafter:  " << now.describe();
    LeakCheckedTest::TearDown();
  }

  std::string in_folder(const std::string &name) const { return folder_ + "/" + name; }
  // Leaves an empty file. A failed ASSERT returns from this helper only, not from its caller, but
  // GoogleTest still sees the fatal failure after SetUp and skips the test body.
  void make_file(const std::string &name) {
    FILE *file = fopen(in_folder(name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
  }

  // Calls the entry through the resolver by name, as a plug-in does. The name argument chooses the
  // form of the answer: with null the reference is the item itself, otherwise it is the item's
  // folder and the item's own name goes into `name`.
  static bool FSRefOf(const host::FolderItem &item, FSRef *ref, HFSUniStr255 *name) {
    auto entry = reinterpret_cast<REALFSRefFromFolderItemProc>(
        host::resolve_entry("REALFSRefFromFolderItem"));
    return entry(item.get(), ref, name) != 0;
  }
  // The argument order is the reverse of the FSRef entry: the record to fill comes first and the
  // item second.
  static bool FSSpecOf(const host::FolderItem &item, FSSpec *spec) {
    auto entry = reinterpret_cast<REALFSSpecFromFolderItemProc>(
        host::resolve_entry("REALFSSpecFromFolderItem"));
    return entry(spec, item.get()) != 0;
  }

  qvxtest::ScratchFolder scratch_;
  std::string folder_;  // its path
  host::Counts counts_;
};

std::string PathOf(const FSRef &ref) {
  UInt8 path[PATH_MAX];
  return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char *>(path)
                                                         : "<none>";
}

// The record is a fixed array with a separate length and no terminator, so only the first `length`
// units are copied; those after them may be unset.
std::vector<UniChar> UnitsOf(const HFSUniStr255 &name) {
  return std::vector<UniChar>(name.unicode, name.unicode + name.length);
}

TEST_F(FolderItemTest, ItemsOfPathsThatExistOrWhoseFolderDoes) {
  struct Case {
    std::string path;
    bool made;
    std::string kept;
  };
  // Paths are tidied before they are kept: in the third row the doubled slash and the "." go and
  // ".." cancels "sub", which leaves "a b.png" directly in the folder. Only the last component may
  // be absent, so "not yet.png" makes an item but "missing/x.png" does not.
  const Case cases[] = {
      {in_folder("a b.png"), true, in_folder("a b.png")},
      {in_folder("not yet.png"), true, in_folder("not yet.png")},
      {folder_ + "//sub/./../a b.png", true, in_folder("a b.png")},
      {in_folder("sub/"), true, in_folder("sub")},
      {"/", true, "/"},
      {in_folder("missing/x.png"), false, ""},
      {"", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    host::FolderItem item = host::FolderItem::from_path(c.path);
    EXPECT_EQ(static_cast<bool>(item), c.made);
    // This also runs for the rows that make no item, so an empty handle must answer with an empty
    // path.
    EXPECT_EQ(item.path(), c.kept);
  }
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(host::FolderItem::from_path("x.png").path(), std::string(here) + "/x.png")
      << "a relative path is taken from the current directory";
}

TEST_F(FolderItemTest, AFolderItemIsACountedHostObjectWithProperties) {
  host::FolderItem file = host::FolderItem::from_path(in_folder("caf\xC3\xA9.png"));
  host::FolderItem later = host::FolderItem::from_path(in_folder("later.png"));
  host::FolderItem sub = host::FolderItem::from_path(in_folder("sub"));
  ASSERT_TRUE(file && later && sub);
  // An absolute number, so it holds only if no earlier test left an item alive.
  EXPECT_EQ(host::live_folder_items(), 3u);
  host::Counts counts = host::current_counts();
  EXPECT_EQ(counts.objects["FolderItem"], 3u);

  host::Host &h = host::Host::instance();
  // The handle `file` keeps its own reference and drops it later, so the object handle has to
  // retain one for itself; adopting here would release the same reference twice.
  host::Object object = host::Object::retain(reinterpret_cast<REALobject>(file.get()));
  EXPECT_EQ(object.class_name(), "FolderItem");
  EXPECT_EQ(h.property_as<bool>(object, "Exists"), true);
  EXPECT_EQ(h.property_as<bool>(object, "Directory"), false);
  EXPECT_EQ(h.property_as<host::String>(object, "Name").text(), "caf\xC3\xA9.png");
  EXPECT_EQ(h.property_as<host::String>(object, "NativePath").text(), in_folder("caf\xC3\xA9.png"));
  host::Object pending = host::Object::retain(reinterpret_cast<REALobject>(later.get()));
  EXPECT_EQ(h.property_as<bool>(pending, "Exists"), false);
  host::Object folder = host::Object::retain(reinterpret_cast<REALobject>(sub.get()));
  EXPECT_EQ(h.property_as<bool>(folder, "Directory"), true);
  EXPECT_EQ(host::folder_item_path(later.get()), in_folder("later.png"));
}

TEST_F(FolderItemTest, FSRefWithoutANameIsTheItemsOwn) {
  host::FolderItem file = host::FolderItem::from_path(in_folder("a b.png"));
  host::FolderItem sub = host::FolderItem::from_path(in_folder("sub"));
  host::FolderItem later = host::FolderItem::from_path(in_folder("later.png"));
  FSRef ref;
  ASSERT_TRUE(FSRefOf(file, &ref, nullptr));
  EXPECT_EQ(PathOf(ref), in_folder("a b.png"));
  ASSERT_TRUE(FSRefOf(sub, &ref, nullptr));
  EXPECT_EQ(PathOf(ref), in_folder("sub"));
  // Zeroed first, so that a write by the failing call would show in the byte checked below.
  FSRef untouched{};
  EXPECT_FALSE(FSRefOf(later, &untouched, nullptr)) << "an item not made yet has no FSRef";
  EXPECT_EQ(untouched.hidden[0], 0) << "nothing is written on failure";
}

TEST_F(FolderItemTest, FSRefWithANameIsTheFolderAndTheNameAsStored) {
  struct Case {
    std::string name;
    std::vector<UniChar> units;
  };
  // Only the first three names exist on disk; the others must come from the item's path alone.
  // Names are counted in UTF-16 units: F0 9F 98 80 is U+1F600, which becomes the pair D83D DE00,
  // and 255 units exactly fill the record.
  const Case cases[] = {
      {"a b.png", {'a', ' ', 'b', '.', 'p', 'n', 'g'}},
      {"caf\xC3\xA9.png", {'c', 'a', 'f', 0xE9, '.', 'p', 'n', 'g'}},  // precomposed stays
      {"e\xCC\x81.png", {'e', 0x301, '.', 'p', 'n', 'g'}},             // decomposed stays
      {"new \xC3\xA9.png", {'n', 'e', 'w', ' ', 0xE9, '.', 'p', 'n', 'g'}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {std::string(255, 'n'), std::vector<UniChar>(255, 'n')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host::FolderItem item = host::FolderItem::from_path(in_folder(c.name));
    ASSERT_TRUE(item);
    FSRef ref;
    HFSUniStr255 name;
    ASSERT_TRUE(FSRefOf(item, &ref, &name));
    // The reference is the folder's even for the items that exist, unlike the form without a name.
    EXPECT_EQ(PathOf(ref), folder_);
    EXPECT_EQ(UnitsOf(name), c.units);
  }
  host::FolderItem root = host::FolderItem::from_path("/");
  FSRef ref;
  HFSUniStr255 name;
  EXPECT_FALSE(FSRefOf(root, &ref, &name)) << "the root has no folder";
  // The temporary item lives until the end of the full expression, so it is still alive while the
  // entry runs.
  EXPECT_FALSE(FSRefOf(host::FolderItem::from_path(in_folder("\xFF.png")), &ref, &name))
      << "a name that is not UTF-8";
  // 128 + 2 + 127 = 257 units, because the character in the middle takes a surrogate pair; the
  // record holds 255.
  EXPECT_FALSE(FSRefOf(host::FolderItem::from_path(in_folder(
                           std::string(128, 'n') + "\xF0\x9F\x98\x80" + std::string(127, 'n'))),
                       &ref, &name))
      << "more than 255 units";
}

TEST_F(FolderItemTest, FSSpecNamesTheItemWhetherItExistsOrNot) {
  host::FolderItem file = host::FolderItem::from_path(in_folder("caf\xC3\xA9.png"));
  host::FolderItem later = host::FolderItem::from_path(in_folder("later.png"));
  FSSpec spec;
  FSRef ref;
  ASSERT_TRUE(FSSpecOf(file, &spec));
  // The name is a Pascal string: byte 0 is the length and the text starts at byte 1. In Mac Roman
  // the accented letter is the single byte 8E, so the length is 8 where the UTF-8 name has 9
  // bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(spec.name + 1), spec.name[0]), "caf\x8E.png");
  ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
  EXPECT_EQ(PathOf(ref), in_folder("caf\xC3\xA9.png"));
  // An item not made yet still gets an FSSpec, though it has no FSRef of its own; the missing file
  // is reported only when the FSSpec is turned into an FSRef.
  ASSERT_TRUE(FSSpecOf(later, &spec));
  EXPECT_EQ(FSpMakeFSRef(&spec, &ref), fnfErr);
  FSSpec unnamed;
  EXPECT_FALSE(FSSpecOf(host::FolderItem::from_path(in_folder("\xE6\x97\xA5.png")), &unnamed))
      << "no Mac Roman name";
}

TEST_F(FolderItemTest, WhatIsNotALiveFolderItemIsRefused) {
  FSRef ref;
  FSSpec spec;
  EXPECT_FALSE(FSRefOf(host::FolderItem(), &ref, nullptr));
  auto fsref_entry =
      reinterpret_cast<REALFSRefFromFolderItemProc>(host::resolve_entry("REALFSRefFromFolderItem"));
  auto fsspec_entry = reinterpret_cast<REALFSSpecFromFolderItemProc>(
      host::resolve_entry("REALFSSpecFromFolderItem"));
  // The address of a real variable, so it is a readable address that was never handed out as a
  // folder item.
  int not_an_object = 0;
  auto bogus = reinterpret_cast<REALfolderItem>(&not_an_object);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(fsref_entry(bogus, &ref, nullptr));
  EXPECT_FALSE(fsspec_entry(&spec, bogus));
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("not a live folder item"), std::string::npos) << warnings;

  host::FolderItem released = host::FolderItem::from_path(in_folder("a b.png"));
  // Keeps the bare address without a reference. The assignment on the next line drops the last
  // one, so `gone` then names a dead item.
  REALfolderItem gone = released.get();
  released = host::FolderItem();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(fsref_entry(gone, &ref, nullptr));
  // The text is not needed, but the capture has to be ended, and this keeps the expected warning
  // out of the test's output.
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(host::folder_item_path(gone).has_value());
}

TEST_F(FolderItemTest, ObjectFaultMakesNoItem) {
  // The file exists, so an empty handle here comes from the failed allocation and not from the
  // path.
  qvx_fault_arm("host.object.alloc", 1, false);
  EXPECT_FALSE(host::FolderItem::from_path(in_folder("a b.png")));
  EXPECT_EQ(host::live_folder_items(), 0u);
}

// What the plug-in's folder-item conversion builds for an item not made yet: the folder's URL
// with the name appended in canonical decomposition.
TEST_F(FolderItemTest, NameOfANewItemAppendsDecomposedToItsFoldersUrl) {
  host::FolderItem item = host::FolderItem::from_path(in_folder("caf\xC3\xA9 1.png"));
  FSRef folder_ref;
  HFSUniStr255 name;
  ASSERT_TRUE(FSRefOf(item, &folder_ref, &name));
  CFURLRef folder = CFURLCreateFromFSRef(nullptr, &folder_ref);
  ASSERT_NE(folder, nullptr);
  CFStringRef leaf = CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
  // Normalizing works in place and needs a mutable string; the 0 sets no limit on its length,
  // which grows by one unit here as U+00E9 becomes e and U+0301.
  CFMutableStringRef decomposed = CFStringCreateMutableCopy(nullptr, 0, leaf);
  CFStringNormalize(decomposed, kCFStringNormalizationFormD);
  CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, folder, decomposed, false);
  ASSERT_NE(url, nullptr);
  // The accent U+0301 is CC 81 in UTF-8 and is escaped as %CC%81; the "%201" after it is an
  // escaped space followed by the digit 1. The folder's path is put in as it stands, so it must
  // hold no character that a URL escapes.
  EXPECT_EQ(CFStringGetCStringPtr(CFURLGetString(url), kCFStringEncodingUTF8),
            "file://localhost" + folder_ + "/cafe%CC%81%201.png");
  // Each of the four comes from a Create function and is owned here. The casts give the list a
  // single element type. The URL goes only after its string has been read, since the pointer
  // compared above belongs to that string.
  for (CFTypeRef made : {static_cast<CFTypeRef>(url), static_cast<CFTypeRef>(decomposed),
                         static_cast<CFTypeRef>(leaf), static_cast<CFTypeRef>(folder)}) {
    CFRelease(made);
  }
}

}  // namespace
