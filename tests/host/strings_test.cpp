// Host strings: the record layout bundles read, encodings and conversions, references.
#include <cstring>

#include "fault/fault.h"
#include "host_fixture.hpp"

namespace {

// UTF-16 and UTF-32 text in these tests is little-endian without a byte order mark: U+00E9 is E9
// 00 in the first and E9 00 00 00 in the second.
constexpr uint32_t kMacRoman = 0, kUtf16 = 0x0100, kUtf8 = 0x08000100, kUtf32 = 0x0C000100,
                   kAscii = 0x0600;

// The text starts at buffer[1]. Taking the length from the record keeps zero bytes inside the
// text.
std::string bytes_of(REALstring s) { return std::string(s->buffer + 1, s->length); }

TEST_F(HostTest, BuiltStringHasTheRecordLayoutBundlesRead) {
  // The zero byte would stop a copy that looked for the end of the text, and a lone E9 is not
  // valid UTF-8, so the four bytes must be taken by count and unread.
  const char text[] = "a\0b\xE9";
  REALstring s = entry<REALBuildStringProc>("REALBuildString")(text, 4);
  ASSERT_NE(s, nullptr);
  // Takes over the one reference the entry returned, without adding another, and gives it back
  // when the test ends.
  host::String owned = host::String::adopt(s);
  // Views the record as 32-bit words: word 1 is the buffer's address, word 3 the length and word 4
  // the encoding.
  const uint32_t *words = reinterpret_cast<const uint32_t *>(s);
  EXPECT_EQ(reinterpret_cast<char *>(static_cast<uintptr_t>(words[1])), s->buffer);
  EXPECT_EQ(std::memcmp(s->buffer + 1, text, 4), 0);
  EXPECT_EQ(s->buffer[5], '\0');
  EXPECT_EQ(words[3], 4u);
  EXPECT_EQ(words[4], REAL_ENCODING_NONE) << "a new string holds bytes without an encoding";
  EXPECT_EQ(owned.references(), 1);
  EXPECT_EQ(host.counts().strings, 1u);
}

TEST_F(HostTest, EmptyBuiltStringIsARealString) {
  // A null pointer is allowed when the count is 0, and the result is a record of its own, not nil.
  // No handle owns it, so the test unlocks it itself.
  REALstring s = entry<REALBuildStringProc>("REALBuildString")(nullptr, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length, 0);
  EXPECT_EQ(s->buffer[1], '\0');
  entry<REALUnlockStringProc>("REALUnlockString")(s);
}

TEST_F(HostTest, BuildStringRefusesImpossibleCounts) {
  auto build = entry<REALBuildStringProc>("REALBuildString");
  testing::internal::CaptureStderr();
  // A null pointer with a count above 0 has no bytes to copy, so the answer is nil.
  EXPECT_EQ(build(nullptr, 3), nullptr);
  EXPECT_EQ(build("abc", -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("REALBuildString of -1 bytes"),
            std::string::npos);
  // Makes the next string allocation fail, so that good arguments also end in nil.
  qvx_fault_arm("host.string.alloc", 1, 0);
  EXPECT_EQ(build("abc", 3), nullptr);
}

TEST_F(HostTest, SetStringEncodingStampsWordFour) {
  host::String s = host::String::bytes("abc", 3);
  entry<REALSetStringEncodingProc>("REALSetStringEncoding")(s.get(), kUtf8);
  EXPECT_EQ(s.encoding(), kUtf8);
  EXPECT_EQ(s.get()->encoding, kUtf8);
  // Nil must be ignored; the test passes if the call returns.
  entry<REALSetStringEncodingProc>("REALSetStringEncoding")(nullptr, kUtf8);
}

// Texts with zero bytes are built with an explicit length, because a plain literal would end at
// the first one.
struct ConversionCase {
  const char *what;
  std::string bytes;
  uint32_t from, to;
  std::optional<std::string> expected;  // nil when the conversion cannot be done
};

// In the surrogate case the units are D83D and DE00: 10000 + (3D << 10) + 200 in hexadecimal is
// U+1F600, or F0 9F 98 80 in UTF-8. Bytes without an encoding are read as Mac Roman. The nullopt
// rows must fail as a whole rather than give partial text: C3 lacks its continuation byte, and
// three bytes are not whole UTF-16 units.
const ConversionCase kConversions[] = {
    {"UTF-16 to UTF-8", std::string("h\0\xE9\0", 4), kUtf16, kUtf8, "h\xC3\xA9"},
    {"UTF-16 surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), kUtf16, kUtf8,
     "\xF0\x9F\x98\x80"},
    {"UTF-32 to UTF-8", std::string("\xE9\0\0\0", 4), kUtf32, kUtf8, "\xC3\xA9"},
    {"Mac Roman to UTF-8", "caf\x8E", kMacRoman, kUtf8, "caf\xC3\xA9"},
    {"bytes read as Mac Roman", "\x8E", REAL_ENCODING_NONE, kUtf8, "\xC3\xA9"},
    {"ASCII to UTF-8", "plain", kAscii, kUtf8, "plain"},
    {"UTF-8 to UTF-16", "\xC3\xA9", kUtf8, kUtf16, std::string("\xE9\0", 2)},
    {"UTF-8 to Mac Roman", "\xC3\xA9", kUtf8, kMacRoman, "\x8E"},
    {"zero bytes kept", std::string("a\0b", 3), kUtf8, kUtf16, std::string("a\0\0\0b\0", 6)},
    {"invalid UTF-8", "\xC3(", kUtf8, kUtf16, std::nullopt},
    {"odd UTF-16", std::string("h\0e", 3), kUtf16, kUtf8, std::nullopt},
    {"not ASCII", "\x80", kAscii, kUtf8, std::nullopt},
    {"no Mac Roman for it", "\xF0\x9F\x98\x80", kUtf8, kMacRoman, std::nullopt},
    {"unknown source encoding", "abc", 0x1234, kUtf8, std::nullopt},
    {"unknown target encoding", "abc", kUtf8, 0x1234, std::nullopt},
};

TEST_F(HostTest, ConvertStringReencodesIntoANewString) {
  auto convert = entry<REALConvertStringProc>("REALConvertString");
  for (const ConversionCase &c : kConversions) {
    host::String source = host::String::bytes(c.bytes.data(), c.bytes.size(), c.from);
    // Adopting nil gives an empty handle, so a refused conversion tests as false below.
    host::String converted = host::String::adopt(convert(source.get(), c.to));
    if (!c.expected) {
      EXPECT_FALSE(converted) << c.what;
      continue;
    }
    ASSERT_TRUE(converted) << c.what;
    EXPECT_EQ(bytes_of(converted.get()), *c.expected) << c.what;
    EXPECT_EQ(converted.get()->buffer[1 + c.expected->size()], '\0') << c.what;
    EXPECT_EQ(converted.encoding(), c.to) << c.what;
    EXPECT_EQ(source.bytes(), c.bytes) << c.what << ": the source is left alone";
    // Still 1 even for "ASCII to UTF-8", where the bytes do not change: handing back the source
    // with one more reference would show as 2.
    EXPECT_EQ(source.references(), 1);
  }
}

TEST_F(HostTest, ConvertStringOfNilIsNilAndFailuresLeakNothing) {
  auto convert = entry<REALConvertStringProc>("REALConvertString");
  EXPECT_EQ(convert(nullptr, kUtf8), nullptr);
  host::String source = host::String::utf8("abc");
  // Armed only after the source exists, so that the fault strikes the conversion and not the
  // making of the source.
  qvx_fault_arm("host.string.convert", 1, 0);
  EXPECT_EQ(convert(source.get(), kUtf16), nullptr);
  // Now the allocation for the result fails instead. Only the source may remain counted after both
  // failures.
  qvx_fault_arm("host.string.alloc", 1, 0);
  EXPECT_EQ(convert(source.get(), kUtf16), nullptr);
  EXPECT_EQ(host.counts().strings, 1u);
}

TEST_F(HostTest, UnlockStringFreesAtTheLastReference) {
  host::String s = host::String::utf8("shared");
  host::String copy = s;
  EXPECT_EQ(s.references(), 2);
  // release hands the handle's reference to the entry; with get instead, the same reference would
  // be given back twice.
  entry<REALUnlockStringProc>("REALUnlockString")(copy.release());
  EXPECT_EQ(s.references(), 1);
  entry<REALUnlockStringProc>("REALUnlockString")(s.release());
  EXPECT_EQ(host.counts().strings, 0u);
  entry<REALUnlockStringProc>("REALUnlockString")(nullptr);
}

TEST_F(HostTest, StringEntriesOnAnAddressThatIsNoStringWarn) {
  // The fields look plausible, with one reference and a known encoding, but the record lies on the
  // stack. An unlock that went by the count of 1 would free memory the heap never gave out.
  REALstringRecord fake{1, nullptr, 0, 0, kUtf8};
  testing::internal::CaptureStderr();
  entry<REALUnlockStringProc>("REALUnlockString")(&fake);
  entry<REALSetStringEncodingProc>("REALSetStringEncoding")(&fake, kUtf16);
  EXPECT_EQ(entry<REALConvertStringProc>("REALConvertString")(&fake, kUtf16), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("REALUnlockString of"), std::string::npos) << err;
  EXPECT_NE(err.find("REALConvertString of"), std::string::npos) << err;
  // The refused call must leave the record as it was, not stamp UTF-16 on it.
  EXPECT_EQ(fake.encoding, kUtf8);
}

TEST_F(HostTest, FilledStringHoldsWhatTheFillWroteAndAFailedFillIsNil) {
  struct Case {
    const char *what;
    std::size_t capacity;
    std::ptrdiff_t written;  // what the fill answers; it writes "x" over the first bytes
    bool made;
    std::size_t length;
  };
  // An answer above the capacity is cut to it, so 9 with room for 3 gives length 3. An answer of 0
  // makes a real empty string, and a negative one makes none.
  for (const Case &c :
       {Case{"all the room", 5, 5, true, 5}, Case{"less than the room", 5, 2, true, 2},
        Case{"nothing", 4, 0, true, 0}, Case{"more than the room", 3, 9, true, 3},
        Case{"a failure", 4, -1, false, 0}}) {
    SCOPED_TRACE(c.what);
    host::String s = host::String::filled(c.capacity, [&](char *room, std::size_t size) {
      EXPECT_EQ(size, c.capacity);
      // Fills all the room whatever the answer. With 2 of 5 written, buffer[3] holds an x that
      // must become the zero byte after the text.
      std::memset(room, 'x', size);
      return c.written;
    });
    EXPECT_EQ(static_cast<bool>(s), c.made);
    if (!c.made) continue;
    EXPECT_EQ(s.bytes(), std::string(c.length, 'x'));
    EXPECT_EQ(s.get()->buffer[1 + c.length], '\0') << "a zero byte after the text";
    EXPECT_EQ(s.references(), 1);
  }
  // Covers the failed fill as well, whose room must not stay counted as a string.
  EXPECT_EQ(host.counts().strings, 0u) << "every string given back";
}

TEST_F(HostTest, StringHandleGivesTheTextAsUtf8) {
  EXPECT_EQ(host::String::bytes("\x8E", 1, kMacRoman).text(), "\xC3\xA9");
  EXPECT_EQ(host::String::bytes("\xE9\0", 2, kUtf16).text(), "\xC3\xA9");
  // An empty handle reads as empty text without an encoding, so callers need no nil check first.
  EXPECT_EQ(host::String().text(), "");
  EXPECT_EQ(host::String().encoding(), REAL_ENCODING_NONE);
  // FF occurs nowhere in valid UTF-8. Unlike the convert entry, which answers nil, text() throws
  // on bytes it cannot read.
  EXPECT_THROW(host::String::bytes("\xFF", 1, kUtf8).text(), std::runtime_error);
}

}  // namespace
