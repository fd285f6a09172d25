// CFString as an object: constant strings, equality and hashing, reference counts, the
// pointers it hands out, and creation under injected allocation failures.
#include <climits>
#include <cstring>

#include "CoreFoundation/CoreFoundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"
#include "objc/send.hpp"

namespace {

using StringTest = LeakCheckedTest;

// The caller owns the result, unlike a CFSTR constant, and has to release it.
CFStringRef Utf8(const char *text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// A second CFSTR with the same text in another function: equal pointers then prove sharing by
// content and not by call site.
CFStringRef FromAnotherCallSite() { return CFSTR("interned text"); }

TEST_F(StringTest, ConstantStringsAreInternedByContentAndImmortal) {
  CFStringRef here = CFSTR("interned text");
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(here, FromAnotherCallSite());
  EXPECT_NE(here, CFSTR("other text"));
  EXPECT_EQ(CFStringGetLength(here), 13);

  EXPECT_EQ(CFGetRetainCount(here), LONG_MAX);
  // These releases have no matching retain. A counted object would be freed by the first of them;
  // the constant stays, with its count fixed at LONG_MAX.
  for (int i = 0; i < 3; ++i) CFRelease(here);
  EXPECT_EQ(CFRetain(here), here);
  EXPECT_TRUE(objc::is_live(here)) << "releasing a constant string never frees it";
  EXPECT_EQ(std::strcmp(CFStringGetCStringPtr(here, kCFStringEncodingUTF8), "interned text"), 0);
}

TEST_F(StringTest, ConstantStringsDecodeTheirLiteral) {
  CFStringRef accented = CFSTR("caf\xC3\xA9");  // UTF-8
  EXPECT_EQ(CFStringGetLength(accented), 4);
  EXPECT_EQ(CFStringGetCharacterAtIndex(accented, 3), 0xE9);
  // A lone 8E is a continuation byte without a lead, so the UTF-8 reading fails and Mac Roman is
  // used. Both literals then hold four units ending in 0xE9.
  CFStringRef roman = CFSTR("caf\x8E");  // not UTF-8: read as Mac Roman
  EXPECT_EQ(CFStringGetCharacterAtIndex(roman, 3), 0xE9);
  EXPECT_TRUE(CFEqual(accented, roman));
}

TEST_F(StringTest, EqualTextIsEqualWithEqualHashes) {
  CFStringRef a = Utf8("caf\xC3\xA9");
  CFStringRef b = CFStringCreateWithCString(nullptr, "caf\x8E", kCFStringEncodingMacRoman);
  CFStringRef c = Utf8("cafe");
  CFStringRef empty = Utf8("");
  ASSERT_TRUE(a && b && c && empty);
  // The objects differ and came from different bytes, so equality and hash must depend on the
  // decoded units.
  EXPECT_NE(a, b);
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_TRUE(CFEqual(a, CFSTR("caf\xC3\xA9")));
  EXPECT_FALSE(CFEqual(a, c));
  EXPECT_FALSE(CFEqual(empty, c));
  EXPECT_TRUE(CFEqual(empty, CFSTR("")));
  EXPECT_FALSE(CFEqual(a, nullptr));
  for (CFStringRef s : {a, b, c, empty}) CFRelease(s);
}

TEST_F(StringTest, EqualityComparesWithOtherObjectsAsUnequal) {
  CFStringRef text = Utf8("text");
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  // Both orders are asked because either object may be the one that decides the answer.
  EXPECT_FALSE(CFEqual(text, dictionary));
  EXPECT_FALSE(CFEqual(dictionary, text));
  CFRelease(text);
  CFRelease(dictionary);
}

TEST_F(StringTest, RetainAndReleaseCountReferences) {
  CFStringRef text = Utf8("counted");
  EXPECT_EQ(CFGetRetainCount(text), 1);
  EXPECT_EQ(CFRetain(text), text);
  EXPECT_EQ(CFGetRetainCount(text), 2);
  CFRelease(text);
  EXPECT_EQ(CFGetRetainCount(text), 1);
  CFRelease(text);
  // The object is gone here, so the pointer may only be asked about and no longer used as a
  // string.
  EXPECT_FALSE(objc::is_live(text));
  CFRelease(nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
}

TEST_F(StringTest, CStringPointerIsKeptAndAnsweredOnlyWhereNoConversionIsNeeded) {
  CFStringRef accented = Utf8("caf\xC3\xA9");
  CFStringRef plain = Utf8("plain");
  const char *utf8 = CFStringGetCStringPtr(accented, kCFStringEncodingUTF8);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "caf\xC3\xA9");
  EXPECT_EQ(CFStringGetCStringPtr(accented, kCFStringEncodingUTF8), utf8) << "made once";
  // Mac Roman would need C3 A9 turned into 8E, and this call converts nothing. "plain" has the
  // same bytes in all three encodings, so it gets a pointer for each.
  EXPECT_EQ(CFStringGetCStringPtr(accented, kCFStringEncodingMacRoman), nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(plain, kCFStringEncodingASCII), "plain");
  EXPECT_STREQ(CFStringGetCStringPtr(plain, kCFStringEncodingMacRoman), "plain");
  CFRelease(accented);
  CFRelease(plain);
}

TEST_F(StringTest, CharactersAreCopiedAndReadByRange) {
  const UniChar units[] = {'a', 0, 0xD834, 0xDD1E, 'z'};
  CFStringRef string = CFStringCreateWithCharacters(nullptr, units, 5);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFStringGetLength(string), 5);
  // Another address shows that the string keeps its own units, so the caller's array need not
  // outlive it.
  EXPECT_NE(CFStringGetCharactersPtr(string), units);
  UniChar middle[3] = {};
  // The range is a start and a length: 1 and 3 read indexes 1 to 3 and leave out 'a' and 'z'.
  CFStringGetCharacters(string, CFRangeMake(1, 3), middle);
  EXPECT_EQ(middle[0], 0);
  EXPECT_EQ(middle[1], 0xD834);
  EXPECT_EQ(middle[2], 0xDD1E);
  char utf8[16];
  ASSERT_TRUE(CFStringGetCString(string, utf8, sizeof utf8, kCFStringEncodingUTF8));
  // memcmp is needed because strcmp would stop at the zero unit. The eight bytes are a, zero, four
  // for the pair, z and the terminator.
  EXPECT_EQ(std::memcmp(utf8, "a\0\xF0\x9D\x84\x9Ez", 8), 0) << "a zero unit is written as is";
  CFRelease(string);

  // A null pointer is accepted when the length is zero, and the result is an empty string, not
  // nil.
  CFStringRef empty = CFStringCreateWithCharacters(nullptr, nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFStringGetLength(empty), 0);
  EXPECT_EQ(CFStringGetCharactersPtr(empty), nullptr);
  CFRelease(empty);
}

TEST_F(StringTest, AllocationFaultsMakeCreationAnswerNil) {
  for (const char *site : {"cf.alloc", "objc.alloc"}) {
    SCOPED_TRACE(site);
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(Utf8("text"), nullptr);
    CFStringRef next = Utf8("text");
    EXPECT_NE(next, nullptr) << "only the armed call fails";
    CFRelease(next);
    qvx_fault_arm(site, 1, 1);
    const UniChar unit = 'u';
    EXPECT_EQ(CFStringCreateWithCharacters(nullptr, &unit, 1), nullptr);
    // Disarming here keeps one site's fault from reaching the next round.
    qvx_fault_disarm_all();
  }
}

TEST_F(StringTest, ConstantStringsIgnoreTheCreationFault) {
  qvx_fault_arm("cf.alloc", 1, 1);
  // The constant is made while the fault is armed, so a valid result shows that CFSTR does not go
  // through "cf.alloc".
  CFStringRef constant = CFSTR("made while cf.alloc fails");
  qvx_fault_disarm_all();
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(CFStringGetLength(constant), 25);
}

TEST_F(StringTest, ConstantStringRetriesAfterTheRuntimeCouldNotAllocateIt) {
  qvx_fault_arm("objc.alloc", 1, 1);
  // The lambda runs one CFSTR expression twice. The nil of the first run must not be remembered,
  // or the second would return it again.
  auto site = [] { return CFSTR("made after a failed allocation"); };
  EXPECT_EQ(site(), nullptr);
  qvx_fault_disarm_all();
  CFStringRef made = site();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CFStringGetLength(made), 30);
}

}  // namespace
