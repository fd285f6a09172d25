// CFString from bytes and back: lengths in UTF-16 units, the units themselves, and the bytes
// written again in the source encoding and in UTF-8.
#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "leak_checked_test.hpp"

namespace {

// Surrogates are returned as the separate units they are stored as, so the tables list both halves
// of a pair.
std::vector<UniChar> UnitsOf(CFStringRef string) {
  std::vector<UniChar> units(CFStringGetLength(string));
  CFStringGetCharacters(string, CFRangeMake(0, units.size()), units.data());
  return units;
}

// The text in encoding, or "<failed>" when CFStringGetCString refuses it.
std::string BytesOf(CFStringRef string, CFStringEncoding encoding) {
  // The buffer is larger than any text in the tables, so a failure here means the encoding refused
  // the text and not that room ran out. The returned string ends at the first zero byte, which
  // suits the byte encodings; the UTF-16 and UTF-32 cases that come through here expect a refusal.
  char buffer[64];
  if (!CFStringGetCString(string, buffer, sizeof buffer, encoding)) return "<failed>";
  return buffer;
}

// The bytes are plain C strings, so no case can contain a zero byte. The utf8 column is separate
// because it differs from the source bytes outside UTF-8 and ASCII.
struct RoundTrip {
  const char *name;
  const char *bytes;
  CFStringEncoding encoding;
  std::vector<UniChar> units;
  const char *utf8;
};

using StringEncodingTest = LeakCheckedTest;

TEST_F(StringEncodingTest, BytesBecomeUnitsAndComeBackUnchanged) {
  // U+1D11E less 0x10000 is 0xD11E; its upper bits 0x34 give 0xD834 and its low ten bits 0x11E
  // give 0xDD1E. Sizes change between encodings: the Mac Roman byte DB is one unit, 0x20AC, and
  // three bytes in UTF-8.
  const RoundTrip cases[] = {
      {"ascii", "Hello", kCFStringEncodingASCII, {'H', 'e', 'l', 'l', 'o'}, "Hello"},
      {"empty", "", kCFStringEncodingUTF8, {}, ""},
      {"utf8 two-byte", "caf\xC3\xA9", kCFStringEncodingUTF8, {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},
      {"utf8 three-byte",
       "\xE6\x97\xA5\xE6\x9C\xAC",
       kCFStringEncodingUTF8,
       {0x65E5, 0x672C},
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"utf8 four-byte is a surrogate pair",
       "\xF0\x9D\x84\x9E",
       kCFStringEncodingUTF8,
       {0xD834, 0xDD1E},
       "\xF0\x9D\x84\x9E"},
      {"mac roman e acute",
       "caf\x8E",
       kCFStringEncodingMacRoman,
       {'c', 'a', 'f', 0xE9},
       "caf\xC3\xA9"},
      // iconv's MACINTOSH puts the Apple logo at U+E01E in the private use area.
      {"mac roman euro and apple",
       "\xDB\xF0",
       kCFStringEncodingMacRoman,
       {0x20AC, 0xE01E},
       "\xE2\x82\xAC\xEE\x80\x9E"},
      {"mac roman bullet and ligature",
       "\xA5\xDE",
       kCFStringEncodingMacRoman,
       {0x2022, 0xFB01},
       "\xE2\x80\xA2\xEF\xAC\x81"},
      {"latin-1", "\xE9\xFF", kCFStringEncodingISOLatin1, {0xE9, 0xFF}, "\xC3\xA9\xC3\xBF"},
  };
  for (const RoundTrip &c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.bytes, c.encoding);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(CFStringGetLength(string), static_cast<CFIndex>(c.units.size()));
    EXPECT_EQ(UnitsOf(string), c.units);
    // Writing in the source encoding must undo the reading exactly, while the next check takes the
    // same units to UTF-8, where 8E comes out as C3 A9.
    EXPECT_EQ(BytesOf(string, c.encoding), c.bytes);
    EXPECT_EQ(BytesOf(string, kCFStringEncodingUTF8), c.utf8);
    CFRelease(string);
  }
}

TEST_F(StringEncodingTest, BytesNotValidInTheEncodingGiveNil) {
  struct Invalid {
    const char *name;
    const char *bytes;
    CFStringEncoding encoding;
  };
  // E0 80 AF is again the slash 0x2F, spread over three bytes. F4 90 80 80 would decode to
  // 0x110000, just past the last code point. In the cut sequence E6 promises two continuation
  // bytes, but 0x41 is a letter. "abc" is three bytes, which cannot be split into two-byte units.
  const Invalid cases[] = {
      {"overlong slash", "\xC0\xAF", kCFStringEncodingUTF8},
      {"overlong three-byte", "\xE0\x80\xAF", kCFStringEncodingUTF8},
      {"lone continuation", "a\x80", kCFStringEncodingUTF8},
      {"truncated sequence", "\xE6\x97", kCFStringEncodingUTF8},
      {"sequence cut by a new lead", "\xE6\x41\x41", kCFStringEncodingUTF8},
      {"encoded surrogate", "\xED\xA0\x80", kCFStringEncodingUTF8},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kCFStringEncodingUTF8},
      {"invalid lead byte", "\xFF", kCFStringEncodingUTF8},
      {"high byte in ascii", "caf\xE9", kCFStringEncodingASCII},
      {"odd byte count in utf-16", "abc", kCFStringEncodingUTF16},
      {"unknown encoding", "abc", 0x7777},
  };
  for (const Invalid &c : cases) {
    EXPECT_EQ(CFStringCreateWithCString(nullptr, c.bytes, c.encoding), nullptr) << c.name;
  }
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST_F(StringEncodingTest, CharactersWithoutAFormInTheTargetEncodingFail) {
  struct Unwritable {
    const char *name;
    std::vector<UniChar> units;
    CFStringEncoding encoding;
  };
  const Unwritable cases[] = {
      {"e acute in ascii", {0xE9}, kCFStringEncodingASCII},
      {"cjk in mac roman", {0x65E5}, kCFStringEncodingMacRoman},
      {"euro in latin-1", {0x20AC}, kCFStringEncodingISOLatin1},
      {"lone high surrogate in utf-8", {'a', 0xD834}, kCFStringEncodingUTF8},
      {"lone low surrogate in utf-8", {0xDD1E, 'a'}, kCFStringEncodingUTF8},
      {"lone surrogate in utf-16", {0xD834, 'a'}, kCFStringEncodingUTF16},
      {"lone surrogate in utf-32", {0xDD1E}, kCFStringEncodingUTF32},
  };
  for (const Unwritable &c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef string = CFStringCreateWithCharacters(nullptr, c.units.data(), c.units.size());
    // Creation from units accepts a lone surrogate as it stands. The refusal comes only when the
    // text is written in an encoding that has no form for it.
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(BytesOf(string, c.encoding), "<failed>");
    CFRelease(string);
  }
}

TEST_F(StringEncodingTest, BufferMustHoldTheTextAndItsTerminator) {
  CFStringRef string = CFStringCreateWithCString(nullptr, "ab\xC3\xA9", kCFStringEncodingUTF8);
  ASSERT_NE(string, nullptr);
  struct Size {
    CFIndex size;
    CFStringEncoding encoding;
    bool fits;
  };
  // Three units: four bytes in UTF-8, three in Mac Roman, each plus the zero byte.
  const Size cases[] = {
      {5, kCFStringEncodingUTF8, true},      {4, kCFStringEncodingUTF8, false},
      {3, kCFStringEncodingUTF8, false},     {4, kCFStringEncodingMacRoman, true},
      {3, kCFStringEncodingMacRoman, false}, {1, kCFStringEncodingUTF8, false},
  };
  for (const Size &c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " encoding " << c.encoding);
    // The largest size tried is 5, so the byte at index c.size is inside the array and serves as a
    // guard. Filling with 'x' first makes any write to it visible.
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(CFStringGetCString(string, buffer, c.size, c.encoding), c.fits);
    if (c.fits) {
      // Each size that fits is an exact fit, so the terminator must be the last byte: index 4 for
      // UTF-8 and index 3 for Mac Roman.
      EXPECT_EQ(buffer[c.size - 1], '\0');
    } else {
      EXPECT_EQ(buffer[0], '\0') << "a refused buffer is left as an empty C string";
    }
    EXPECT_EQ(buffer[c.size], 'x') << "nothing is written past the buffer";
  }
  char none[1] = {'x'};
  // With size 0 there is no room even for a terminator, so a refusal may not write the empty
  // string it leaves in larger buffers.
  EXPECT_FALSE(CFStringGetCString(string, none, 0, kCFStringEncodingUTF8));
  EXPECT_EQ(none[0], 'x');
  CFRelease(string);
}

}  // namespace
