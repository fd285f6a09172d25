// Host values to Cocoa values and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "core/conversions.h"
#include "core/environment.h"
#include "family/host_entries.h"
#include "family/instance.h"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// Passes strings, data, sizes and representation lists through the conversion functions in both
// directions and checks bytes, encodings, null results and references. The helpers at the top
// build Cocoa values and read them back without losing the difference between nil and empty. Text
// is compared as UTF-8 where that is enough and as raw UTF-16 units where zero characters matter.
// Many inputs hold zero bytes, so lengths are passed explicitly and not found by searching for a
// terminator.
id CFText(CFStringRef s) {
  return static_cast<id>(const_cast<void *>(static_cast<const void *>(s)));
}

// Nil gets a text of its own, so a failed conversion cannot pass for an empty string, and
// std::string is not built from a null pointer.
std::string Utf8(id string) {
  if (string == nullptr) return "<nil>";
  return objc::send<const char *>(string, objc::sel<"UTF8String">());
}

id Data(const void *bytes, unsigned length) {
  return objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(), bytes, length);
}

using Conversions = PluginTest;

TEST_F(Conversions, CFStringsBecomeUTF8HostStrings) {
  EXPECT_EQ(StringFromCFString(nullptr), nullptr);
  EXPECT_EQ(StringFromCFString(CFText(CFSTR(""))), nullptr) << "empty text is the empty string";
  host::String text = host::String::adopt(StringFromCFString(CFText(CFSTR("caf\xC3\xA9"))));
  EXPECT_EQ(text.bytes(), "caf\xC3\xA9");
  EXPECT_EQ(text.encoding(), kEncodingUTF8);
  // A zero character ends the host string.
  const UniChar units[] = {'a', 'b', 0, 'c'};
  // The length 4 puts the zero unit inside the CFString, so the cut after "ab" is made by the
  // conversion and not by this call.
  CFStringRef with_zero = CFStringCreateWithCharacters(nullptr, units, 4);
  host::String cut = host::String::adopt(StringFromCFString(CFText(with_zero)));
  // Released before the result is read: the host string must hold its own bytes.
  CFRelease(with_zero);
  EXPECT_EQ(cut.bytes(), "ab");
}

TEST_F(Conversions, DataKeepsEveryByteAndEmptyDataIsEmpty) {
  const char bytes[] = {'x', 0, 0, 'y', 0};
  host::String kept = host::String::adopt(StringFromNSData(Data(bytes, 5)));
  // The view carries the length 5; a comparison as C strings would stop after the x.
  EXPECT_EQ(kept.bytes(), std::string_view(bytes, 5));
  EXPECT_EQ(kept.encoding(), kEncodingNone);
  // Empty data and nil both become the null host string. The other direction keeps them apart: a
  // null string gives nil, an allocated string of length zero gives an NSData of length zero.
  EXPECT_EQ(StringFromNSData(Data(bytes, 0)), nullptr);
  EXPECT_EQ(StringFromNSData(nullptr), nullptr);

  EXPECT_EQ(NSDataFromString(nullptr), nullptr);
  host::String empty = host::String::bytes("", 0);
  id data = NSDataFromString(empty.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(objc::send<unsigned>(data, objc::sel<"length">()), 0u);
  host::String some = host::String::bytes(bytes, 5);
  EXPECT_EQ(objc::send<unsigned>(NSDataFromString(some.get()), objc::sel<"length">()), 5u);
}

TEST_F(Conversions, HostStringsBecomeStringsInTheirEncoding) {
  struct Case {
    std::string bytes;
    uint32_t encoding;
    const char *utf8;  // nil: not valid in the encoding
  };
  // Byte 8E is e acute in Mac Roman. In the fourth row C3 opens a two-byte UTF-8 sequence that
  // never ends, so the text is refused as a whole and not shortened to "caf".
  const Case cases[] = {
      {"caf\x8E", kEncodingNone, "caf\xC3\xA9"},  // bytes without an encoding: Mac Roman
      {"caf\x8E", kEncodingMacRoman, "caf\xC3\xA9"},
      {"caf\xC3\xA9", kEncodingUTF8, "caf\xC3\xA9"},
      {"caf\xC3", kEncodingUTF8, nullptr},
      {std::string("h\0i\0!\0?", 7), kEncodingUnicode, "hi!"},  // the odd last byte is dropped
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    host::String string = host::String::bytes(c.bytes.data(), c.bytes.size(), c.encoding);
    id made = NSStringFromString(string.get());
    EXPECT_EQ(Utf8(made), c.utf8 != nullptr ? c.utf8 : "<nil>");
  }
  EXPECT_EQ(NSStringFromString(nullptr), nullptr);
}

// The UTF-16 units of a string, every one of them (zero units too).
std::u16string Units(id string) {
  CFStringRef text = static_cast<CFStringRef>(static_cast<const void *>(string));
  // The length counts UTF-16 units, not characters: U+1F600 takes two, D83D and DE00. NSString and
  // CFString are toll-free bridged, so the cast needs no conversion.
  std::u16string units(static_cast<std::size_t>(CFStringGetLength(text)), u'\0');
  CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)),
                        reinterpret_cast<UniChar *>(units.data()));
  return units;
}

// Every encoding is read for the record's byte length: UTF-32 in either byte order, UTF-16 big
// endian, and text holding a zero byte keep all their characters.
TEST_F(Conversions, HostStringsAreReadForTheirWholeByteLength) {
  struct Case {
    const char *what;
    std::string bytes;
    uint32_t encoding;
    std::u16string units;
  };
  // The literals contain zeros, so each std::string is given its length. In the big-endian row, 00
  // 00 00 68 and 00 01 F6 00 become h and U+1F600. The byte order mark of the second row decides
  // the order and is not part of the result.
  const Case cases[] = {
      {"UTF-32 in the machine's order", std::string("h\0\0\0\xE9\0\0\0", 8), kEncodingUTF32,
       u"h\u00E9"},
      {"UTF-32 with a big-endian mark", std::string("\0\0\xFE\xFF\0\0\0h", 8), kEncodingUTF32,
       u"h"},
      {"UTF-32 big endian", std::string("\0\0\0h\0\x01\xF6\x00", 8), kCFStringEncodingUTF32BE,
       u"h\U0001F600"},
      {"UTF-32 little endian", std::string("h\0\0\0\0\xF6\x01\0", 8), kCFStringEncodingUTF32LE,
       u"h\U0001F600"},
      {"UTF-16 big endian", std::string("\0h\0\xE9", 4), kCFStringEncodingUTF16BE, u"h\u00E9"},
      {"UTF-16 little endian", std::string("h\0\xE9\0", 4), kCFStringEncodingUTF16LE, u"h\u00E9"},
      {"UTF-8 holding a zero byte", std::string("a\0b", 3), kEncodingUTF8,
       std::u16string(u"a\0b", 3)},
      {"Mac Roman holding a zero byte", std::string("\x8E\0", 2), kEncodingMacRoman,
       std::u16string(u"\u00E9\0", 2)},
      {"UTF-16 holding a zero unit", std::string("a\0\0\0b\0", 6), kEncodingUnicode,
       std::u16string(u"a\0b", 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host::String string = host::String::bytes(c.bytes.data(), c.bytes.size(), c.encoding);
    id made = NSStringFromString(string.get());
    // Fatal, because Units would ask a nil string for its length.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Units(made), c.units);
  }
  // A UTF-32 string whose length is no whole number of characters is not valid.
  host::String cut = host::String::bytes("h\0\0\0\xE9\0", 6, kEncodingUTF32);
  // Six bytes are one character of four and two left over. Unlike the odd byte of UTF-16 text, the
  // rest is not dropped: the result is nil.
  EXPECT_EQ(NSStringFromString(cut.get()), nullptr);
}

TEST_F(Conversions, SizeObjectsHoldTwoDoubles) {
  // Both numbers are exact in binary, so they can be compared with ==, and they differ, so swapped
  // fields would show.
  host::Object size = host::Object::adopt(NewSizeObject(640.5, 480.25));
  ASSERT_TRUE(size);
  EXPECT_EQ(size.class_name(), "NSSizeQVX");
  double stored[2];
  // The object's data must begin with the width and then the height, 16 bytes in all; memcpy reads
  // them without assuming an alignment.
  std::memcpy(stored, size.data(), sizeof stored);
  EXPECT_EQ(stored[0], 640.5);
  EXPECT_EQ(stored[1], 480.25);
  family::SizeData read = SizeFromSizeObject(size.get());
  EXPECT_EQ(read.width, 640.5);
  EXPECT_EQ(read.height, 480.25);
  family::SizeData none = SizeFromSizeObject(nullptr);
  EXPECT_EQ(none.width, 0.0);
  EXPECT_EQ(none.height, 0.0);
}

TEST_F(Conversions, RepresentationListsFillArraysInOrderWithTheRegisteredWrappers) {
  id reps[] = {NewRep(10, 1), NewRep(20, 2), NewRep(30, 3)};
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  for (id rep : reps) objc::send<void>(list, objc::sel<"addObject:">(), rep);
  // The middle representation gets its wrapper before the array is filled, so the fill has one to
  // find for it and must make the other two.
  host::Object already = host::Object::adopt(WrapperForImageRep(reps[1]));

  // An upper bound of -1 makes an array with no elements, so the fill has to grow it to three.
  host::Array array =
      host::Array::adopt(rb::RuntimeArrayCreateSingleDimBoundedArray(REAL_ARRAY_KIND_OBJECT, -1));
  FillImageRepArray(array.get(), list);
  ASSERT_EQ(array.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HeldObject(array.at(i).get()), reps[i]);
  EXPECT_EQ(array.at(1).get(), already.get()) << "the registered wrapper comes back";
  EXPECT_EQ(already.references(), 2) << "ours and the array's";

  // A nil list leaves the array as it was; it does not empty it.
  FillImageRepArray(array.get(), nullptr);
  EXPECT_EQ(array.size(), 3u);
  // Gives back the references that NewRep handed to the test.
  for (id rep : reps) objc_release(rep);
}

}  // namespace
}  // namespace qvxtest
