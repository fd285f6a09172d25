// The general pasteboard (types, data, change counts) and NSImage's pasteboard initialiser,
// which reads the TIFF or PNG data on it.
#include <gtest/gtest.h>

#include "appkit_test_support.hpp"

namespace {

using appkit_test::DataOf;

// The array is not owned by the caller, so it can be built inside a call's arguments without a
// release.
id ArrayOf(std::initializer_list<id> items) {
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  for (id item : items) objc::send<void>(list, objc::sel<"addObject:">(), item);
  return list;
}
// Copies the names out as text in the pasteboard's order, so a result stays as it was when the
// pasteboard changes later. A nil list has a count of 0 and gives an empty vector.
std::vector<std::string> TypesOf(id pasteboard) {
  id list = objc::send<id>(pasteboard, objc::sel<"types">());
  std::vector<std::string> names;
  for (unsigned n = objc::send<unsigned>(list, objc::sel<"count">()), k = 0; k < n; ++k) {
    names.push_back(appkit_test::TextOf(objc::send<id>(list, objc::sel<"objectAtIndex:">(), k)));
  }
  return names;
}
BOOL SetData(id pasteboard, id data, id type) {
  return objc::send<BOOL>(pasteboard, objc::sel<"setData:forType:">(), data, type);
}
BOOL CanInit(id pasteboard) {
  return objc::send<BOOL>(objc::cls<"NSImage">(), objc::sel<"canInitWithPasteboard:">(),
                          pasteboard);
}

TEST_F(PasteboardTest, OnePerProcess) {
  EXPECT_EQ(objc::send<id>(objc::cls<"NSPasteboard">(), objc::sel<"generalPasteboard">()),
            pasteboard_);
  // This compares pointers: the older and newer names must be the same string object, not just
  // equal text.
  EXPECT_EQ(NSPNGPboardType, NSPasteboardTypePNG);
  EXPECT_EQ(appkit_test::TextOf(NSTIFFPboardType), "public.tiff");
}

TEST_F(PasteboardTest, DeclaredTypesHoldDataUntilCleared) {
  id text_type =
      objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(), "qvx.text");
  // The pasteboard is shared by the whole process, so its count may start anywhere and only the
  // differences from here are checked.
  const int start = objc::send<int>(pasteboard_, objc::sel<"changeCount">());
  const int declared =
      objc::send<int>(pasteboard_, objc::sel<"declareTypes:owner:">(),
                      ArrayOf({NSPasteboardTypePNG, text_type}), static_cast<id>(nullptr));
  EXPECT_EQ(declared, start + 1);
  EXPECT_EQ(TypesOf(pasteboard_), (std::vector<std::string>{"public.png", "qvx.text"}));
  EXPECT_EQ(objc::send<id>(pasteboard_, objc::sel<"dataForType:">(), NSPasteboardTypePNG), nullptr)
      << "declared, not yet written";
  id data = DataOf({1, 2, 3});
  EXPECT_EQ(SetData(pasteboard_, data, NSPNGPboardType), YES);
  // Written under the older name and read under the newer one. The pointers are compared, so the
  // very object that was set must come back, not a copy.
  EXPECT_EQ(objc::send<id>(pasteboard_, objc::sel<"dataForType:">(), NSPasteboardTypePNG), data);
  // This type was not declared, so setting it must append it after the two declared ones.
  EXPECT_EQ(SetData(pasteboard_, DataOf({4}), NSPasteboardTypeTIFF), YES) << "added";
  EXPECT_EQ(TypesOf(pasteboard_),
            (std::vector<std::string>{"public.png", "qvx.text", "public.tiff"}));
  // Nil data is refused even for a declared type, and nil as the type is refused even with good
  // data.
  EXPECT_EQ(SetData(pasteboard_, nullptr, text_type), NO);
  EXPECT_EQ(SetData(pasteboard_, data, nullptr), NO);
  // The first item asked for is a data object, not a type name, and must be passed over. TIFF then
  // wins because it is asked for before PNG, although PNG was declared first.
  EXPECT_EQ(objc::send<id>(pasteboard_, objc::sel<"availableTypeFromArray:">(),
                           ArrayOf({DataOf({}), NSPasteboardTypeTIFF, NSPasteboardTypePNG})),
            NSPasteboardTypeTIFF)
      << "the first of the asked types it holds";
  // One more than after the declaration: the setData:forType: calls in between, taken or refused,
  // must not move the count.
  EXPECT_EQ(objc::send<int>(pasteboard_, objc::sel<"clearContents">()), declared + 1);
  EXPECT_TRUE(TypesOf(pasteboard_).empty());
  EXPECT_EQ(objc::send<id>(pasteboard_, objc::sel<"availableTypeFromArray:">(),
                           ArrayOf({NSPasteboardTypePNG})),
            nullptr);
}

// The widths tell which data was read: 7 can only come from the PNG and 5 only from the good TIFF.
// Broken TIFF data must not stop the PNG from being tried.
TEST_F(PasteboardTest, ImagesRoundTripThroughTiffOrPng) {
  struct Case {
    const char *what;
    std::vector<std::uint8_t> tiff, png;
    int width;  // 0: no image
  } cases[] = {
      {"PNG only", {}, appkit_test::PngBytes(7, 3), 7},
      {"TIFF before PNG",
       appkit_test::Encoded(imaging::Format::TIFF, appkit_test::TestBitmap(5, 2)),
       appkit_test::PngBytes(7, 3), 5},
      {"broken TIFF, good PNG", {'I', 'I', 42, 0}, appkit_test::PngBytes(7, 3), 7},
      {"only broken data", {'I', 'I', 42, 0}, {1, 2}, 0},
      {"empty", {}, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a type set by an earlier row would still be there for a row that leaves it
    // out.
    objc::send<int>(pasteboard_, objc::sel<"clearContents">());
    // An empty vector means the type is absent from the pasteboard, not present with empty data.
    if (!c.tiff.empty()) SetData(pasteboard_, DataOf(c.tiff), NSPasteboardTypeTIFF);
    if (!c.png.empty()) SetData(pasteboard_, DataOf(c.png), NSPasteboardTypePNG);
    // The class's answer has to agree with what the initialiser does below, so data that is
    // present but broken counts as NO.
    EXPECT_EQ(CanInit(pasteboard_), c.width > 0 ? YES : NO);
    id image = appkit_test::NewImageWith(objc::sel<"initWithPasteboard:">(), pasteboard_);
    ASSERT_EQ(image != nullptr, c.width > 0);
    if (image == nullptr) continue;
    EXPECT_EQ(appkit_test::PixelsWide(appkit_test::RepresentationsOf(image).at(0)), c.width);
    objc_release(image);
  }
  EXPECT_EQ(CanInit(nullptr), NO);
  EXPECT_EQ(appkit_test::NewImageWith(objc::sel<"initWithPasteboard:">(), nullptr), nullptr);
}

}  // namespace
