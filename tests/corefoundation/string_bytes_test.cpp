// CFStringCreateWithBytes in every encoding: the units it reads (lengths in UTF-16 units), the
// byte-order marks it honours, the bytes it refuses, and the same text written back.
#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"

namespace {

using namespace std::string_literals;

std::vector<UniChar> UnitsOf(CFStringRef string) {
  std::vector<UniChar> units(CFStringGetLength(string));
  CFStringGetCharacters(string, CFRangeMake(0, units.size()), units.data());
  return units;
}

// The size is passed explicitly, so zero bytes inside the text are input and not an end. The
// result is nil when the bytes are refused; otherwise the caller releases it.
CFStringRef FromBytes(const std::string &bytes, CFStringEncoding encoding, bool external = false) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()),
                                 static_cast<CFIndex>(bytes.size()), encoding, external);
}

// The test machine is little-endian, as the i386 target is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// The bytes are a std::string written with the s suffix, because a plain C string would lose
// everything after the first zero byte.
struct Decoding {
  const char *name;
  std::string bytes;
  CFStringEncoding encoding;
  std::vector<UniChar> units;
};

using StringBytesTest = LeakCheckedTest;

TEST_F(StringBytesTest, EveryEncodingReadsItsBytes) {
  // Some literals are split before "A" because a hex escape takes every hex digit that follows,
  // and A is one. The emoji U+1F600 shows the surrogate arithmetic: less 0x10000 it is 0xF600,
  // whose upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00. A mark is consumed
  // where the encoding leaves the byte order open, but UTF-16BE already fixes it, so there FE FF
  // stays as the character U+FEFF.
  const Decoding cases[] = {
      {"utf-8", "A\xC3\xA9"s, kCFStringEncodingUTF8, {'A', 0xE9}},
      {"utf-8 keeps a zero byte", "a\0b"s, kCFStringEncodingUTF8, {'a', 0, 'b'}},
      {"utf-8 emoji is two units", "\xF0\x9F\x98\x80"s, kCFStringEncodingUTF8, {0xD83D, 0xDE00}},
      {"utf-8 mark kept without external",
       "\xEF\xBB\xBF"
       "A"s,
       kCFStringEncodingUTF8,
       {0xFEFF, 'A'}},
      {"mac roman", "\x8E\xA5"s, kCFStringEncodingMacRoman, {0xE9, 0x2022}},
      {"ascii", "Az"s, kCFStringEncodingASCII, {'A', 'z'}},
      {"latin-1", "\xE9"s, kCFStringEncodingISOLatin1, {0xE9}},
      {"unicode in host order", "A\0\xE9\0"s, kCFStringEncodingUnicode, {'A', 0xE9}},
      {"utf-16 mark says big-endian", "\xFE\xFF\0A"s, kCFStringEncodingUTF16, {'A'}},
      {"utf-16 mark says little-endian",
       "\xFF\xFE"
       "A\0"s,
       kCFStringEncodingUTF16,
       {'A'}},
      {"utf-16 pair", "\x3D\xD8\x00\xDE"s, kCFStringEncodingUTF16, {0xD83D, 0xDE00}},
      {"utf-16be", "\0A\x20\xAC"s, kCFStringEncodingUTF16BE, {'A', 0x20AC}},
      {"utf-16be keeps a mark as a character",
       "\xFE\xFF\0A"s,
       kCFStringEncodingUTF16BE,
       {0xFEFF, 'A'}},
      {"utf-16le", "A\0\xAC\x20"s, kCFStringEncodingUTF16LE, {'A', 0x20AC}},
      {"utf-32 in host order",
       "A\0\0\0\x00\xF6\x01\0"s,
       kCFStringEncodingUTF32,
       {'A', 0xD83D, 0xDE00}},
      {"utf-32 mark says big-endian", "\0\0\xFE\xFF\0\0\0A"s, kCFStringEncodingUTF32, {'A'}},
      {"utf-32be", "\0\0\0A"s, kCFStringEncodingUTF32BE, {'A'}},
      {"utf-32le", "A\0\0\0"s, kCFStringEncodingUTF32LE, {'A'}},
      {"empty", ""s, kCFStringEncodingUTF16, {}},
  };
  for (const Decoding &c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef string = FromBytes(c.bytes, c.encoding);
    // The empty case must pass here too: no bytes make an empty string, not nil.
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(CFStringGetLength(string), static_cast<CFIndex>(c.units.size()));
    EXPECT_EQ(UnitsOf(string), c.units);
    CFRelease(string);
  }
}

TEST_F(StringBytesTest, ExternalRepresentationDropsAUtf8Mark) {
  // These are the bytes of the "mark kept" case above; only the external flag differs, and it
  // alone removes U+FEFF.
  CFStringRef string = FromBytes(
      "\xEF\xBB\xBF"
      "A"s,
      kCFStringEncodingUTF8, true);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(UnitsOf(string), std::vector<UniChar>{'A'});
  CFRelease(string);
}

TEST_F(StringBytesTest, BytesNotValidInTheEncodingGiveNil) {
  struct Invalid {
    const char *name;
    std::string bytes;
    CFStringEncoding encoding;
  };
  // Overlong forms spell a character in more bytes than it needs: C0 AF carries the bits of 0x2F,
  // a slash that fits in one byte. ED A0 80 and ED B0 80 would decode to the surrogates U+D800 and
  // U+DC00, which UTF-8 does not allow. In host order 00 00 11 00 reads as 0x110000, one past the
  // last code point.
  const Invalid cases[] = {
      {"utf-8 overlong", "\xC0\xAF"s, kCFStringEncodingUTF8},
      {"utf-8 overlong four-byte", "\xF0\x80\x80\xAF"s, kCFStringEncodingUTF8},
      {"utf-8 encoded high surrogate", "\xED\xA0\x80"s, kCFStringEncodingUTF8},
      {"utf-8 encoded low surrogate", "\xED\xB0\x80"s, kCFStringEncodingUTF8},
      {"utf-8 cut at the end", "a\xF0\x9F\x98"s, kCFStringEncodingUTF8},
      {"utf-16 high surrogate before a letter",
       "\x3D\xD8"
       "A\0"s,
       kCFStringEncodingUTF16},
      {"utf-16 lone low surrogate", "\x00\xDE"s, kCFStringEncodingUTF16},
      {"utf-16 high surrogate at the end", "A\0\x3D\xD8"s, kCFStringEncodingUTF16},
      {"utf-16 odd byte count", "A\0B"s, kCFStringEncodingUTF16LE},
      {"utf-16be lone low surrogate", "\xDE\x00"s, kCFStringEncodingUTF16BE},
      {"utf-32 beyond U+10FFFF", "\x00\x00\x11\x00"s, kCFStringEncodingUTF32},
      {"utf-32 surrogate", "\x00\xD8\x00\x00"s, kCFStringEncodingUTF32},
      {"utf-32 cut", "A\0\0"s, kCFStringEncodingUTF32},
      {"utf-32be beyond U+10FFFF", "\x7F\xFF\xFF\xFF"s, kCFStringEncodingUTF32BE},
      {"ascii high byte", "\x80"s, kCFStringEncodingASCII},
      {"unknown encoding", "A"s, 0x7777},
  };
  for (const Invalid &c : cases) {
    EXPECT_EQ(FromBytes(c.bytes, c.encoding), nullptr) << c.name;
  }
  // A null pointer is refused when the length says there are bytes to read, and a negative length
  // is refused even with a valid pointer.
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, nullptr, 3, kCFStringEncodingUTF8, false), nullptr);
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>("A"), -1,
                                    kCFStringEncodingUTF8, false),
            nullptr);
}

TEST_F(StringBytesTest, EveryMacRomanByteComesBackUnchanged) {
  std::string bytes;
  // The counter is an int because a byte-sized one would wrap after 0xFF and the loop would not
  // end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
  CFStringRef string = FromBytes(bytes, kCFStringEncodingMacRoman);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFStringGetLength(string), 128);
  // One byte per unit makes 128 bytes plus the terminator. None of the bytes is zero, so reading
  // the result back as a C string below gets them all.
  char back[130];
  ASSERT_TRUE(CFStringGetCString(string, back, sizeof back, kCFStringEncodingMacRoman));
  EXPECT_EQ(std::string(back), bytes);
  CFRelease(string);
}

TEST_F(StringBytesTest, WideEncodingsAreWrittenWithAWideTerminator) {
  CFStringRef string = FromBytes("A\xC3\xA9"s, kCFStringEncodingUTF8);
  ASSERT_NE(string, nullptr);
  struct Wide {
    CFStringEncoding encoding;
    std::string bytes;  // terminator included
  };
  // The terminator is as wide as one code unit: UTF-16 takes 2 + 2 + 2 = 6 bytes and UTF-32 takes
  // 12. The encodings that leave the order open are written in host order with no mark in front.
  const Wide cases[] = {
      {kCFStringEncodingUTF16, "A\0\xE9\0\0\0"s},
      {kCFStringEncodingUTF16BE, "\0A\0\xE9\0\0"s},
      {kCFStringEncodingUTF32, "A\0\0\0\xE9\0\0\0\0\0\0\0"s},
  };
  for (const Wide &c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << std::hex << c.encoding);
    char buffer[16];
    ASSERT_TRUE(CFStringGetCString(string, buffer, c.bytes.size(), c.encoding));
    // The length is given because wide text has zero bytes inside, where a C string would end.
    EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes);
    // One byte less, such as 5 for UTF-16, still holds the text and half of the terminator, and
    // that is not enough.
    EXPECT_FALSE(CFStringGetCString(string, buffer, c.bytes.size() - 1, c.encoding))
        << "the whole terminator must fit";
  }
  CFRelease(string);
}

TEST_F(StringBytesTest, CreationFaultGivesNil) {
  // This arming covers a single creation, so the second one works without disarming.
  qvx_fault_arm("cf.alloc", 1, false);
  EXPECT_EQ(FromBytes("abc"s, kCFStringEncodingUTF8), nullptr);
  CFStringRef after = FromBytes("abc"s, kCFStringEncodingUTF8);
  EXPECT_NE(after, nullptr) << "only the armed creation fails";
  CFRelease(after);
}

}  // namespace
