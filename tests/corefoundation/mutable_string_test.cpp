// CFMutableString: copies, appends (also of a string to itself), the length limit, and the
// four normalisation forms, with what a change does to equality, hashing and the UTF-8 view.
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"

namespace {

// The length counts UTF-16 units, so a surrogate pair takes two elements, and an empty string
// gives an empty vector.
std::vector<UniChar> UnitsOf(CFStringRef string) {
  std::vector<UniChar> units(CFStringGetLength(string));
  CFStringGetCharacters(string, CFRangeMake(0, units.size()), units.data());
  return units;
}

CFStringRef FromUnits(const std::vector<UniChar> &units) {
  return CFStringCreateWithCharacters(nullptr, units.data(), units.size());
}

// The pointer belongs to the string, so the text is copied out before the caller changes or
// releases it.
std::string Utf8Of(CFStringRef string) {
  const char *text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text != nullptr ? text : "<nil>";
}

using MutableStringTest = LeakCheckedTest;

TEST_F(MutableStringTest, CopyIsMutableAndChangesAloneWithItsHash) {
  CFStringRef original = CFSTR("ab");
  CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, original);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(object_getClassName(copy), "NSMutableString");
  EXPECT_TRUE(CFEqual(copy, original));
  // Reading the UTF-8 view before the appends matters: a view kept from here and not renewed would
  // still say "ab" below.
  EXPECT_EQ(Utf8Of(copy), "ab");

  // The same letter arrives in two encodings, as C3 A9 in UTF-8 and as 8E in Mac Roman. Both must
  // become the unit 0xE9, which the UTF-8 view writes as C3 A9 twice.
  CFStringAppend(copy, CFSTR("c\xC3\xA9"));
  CFStringAppendCString(copy, "\x8E", kCFStringEncodingMacRoman);
  EXPECT_EQ(Utf8Of(copy), "abc\xC3\xA9\xC3\xA9") << "the UTF-8 view follows the change";
  EXPECT_EQ(Utf8Of(original), "ab");
  CFStringRef same =
      CFStringCreateWithCString(nullptr, "abc\xC3\xA9\xC3\xA9", kCFStringEncodingUTF8);
  EXPECT_TRUE(CFEqual(copy, same));
  EXPECT_EQ(CFHash(copy), CFHash(same));
  CFRelease(same);
  CFRelease(copy);
}

TEST_F(MutableStringTest, StringAppendedToItselfDoublesAsItGrows) {
  CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(CFStringGetLength(text), 0);
  const UniChar x = 'x';
  CFStringAppendCharacters(text, &x, 1);
  // Source and destination are one object, so the append must take the old length and text before
  // it grows the storage. Six rounds go 1, 2, 4, 8, 16, 32, 64.
  for (int i = 0; i < 6; ++i) CFStringAppend(text, text);
  EXPECT_EQ(CFStringGetLength(text), 64);
  EXPECT_EQ(Utf8Of(text), std::string(64, 'x'));
  CFRelease(text);
}

TEST_F(MutableStringTest, CopyIsImmutableAndKeepsTheTextOfTheMoment) {
  CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, CFSTR("one"));
  ASSERT_NE(text, nullptr);
  id copy = objc::send<id>(text, objc::sel<"copy">());
  ASSERT_NE(copy, nullptr);
  // Sharing the object would let the append below reach the copy, so a mutable string has to
  // answer with a new one.
  EXPECT_NE(copy, static_cast<id>(text));
  EXPECT_STREQ(object_getClassName(copy), "NSString");
  CFStringAppend(text, CFSTR("two"));
  EXPECT_EQ(Utf8Of(static_cast<CFStringRef>(copy)), "one");
  id again = objc::send<id>(static_cast<id>(copy), objc::sel<"mutableCopy">());
  EXPECT_STREQ(object_getClassName(again), "NSMutableString");
  objc_release(again);
  objc_release(copy);
  CFRelease(text);
}

TEST_F(MutableStringTest, MaximumLengthRefusesLongerText) {
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 2, CFSTR("abc")), nullptr);
  // The limit counts units and may be filled exactly: "ab" leaves room for "c", and "d" would be
  // the fourth.
  CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 3, CFSTR("ab"));
  ASSERT_NE(text, nullptr);
  CFStringAppend(text, CFSTR("c"));
  EXPECT_THROW(CFStringAppend(text, CFSTR("d")), std::exception);
  EXPECT_EQ(Utf8Of(text), "abc") << "a refused change leaves the text as it was";
  // Decomposing U+00E9 needs a fourth unit.
  CFMutableStringRef accent = CFStringCreateMutableCopy(nullptr, 1, CFSTR("\xC3\xA9"));
  ASSERT_NE(accent, nullptr);
  // U+00E9 decomposes into U+0065 U+0301, two units against this string's limit of one, so the
  // call throws and the single unit stays.
  EXPECT_THROW(CFStringNormalize(accent, kCFStringNormalizationFormD), std::exception);
  EXPECT_EQ(UnitsOf(accent), std::vector<UniChar>{0xE9});
  CFRelease(accent);
  CFRelease(text);
}

TEST_F(MutableStringTest, ChangingAStringThatIsNotMutableIsRefused) {
  CFStringRef text = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8);
  // The cast only satisfies the compiler. The object is still an immutable string, so the refusal
  // has to come from a check at run time.
  auto *as_mutable = const_cast<qvx_CFString *>(text);
  EXPECT_THROW(CFStringAppend(as_mutable, CFSTR("d")), std::exception);
  EXPECT_THROW(CFStringNormalize(as_mutable, kCFStringNormalizationFormD), std::exception);
  EXPECT_EQ(CFStringGetLength(text), 3);
  CFRelease(text);
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 0, nullptr), nullptr);
}

struct Normalization {
  const char *name;
  std::vector<UniChar> text;
  CFStringNormalizationForm form;
  std::vector<UniChar> normal;
};

TEST_F(MutableStringTest, NormalizeGivesEachForm) {
  // Marks are sorted by combining class before composing: U+0323 (220) goes ahead of U+0307 (230).
  // So s, 0307, 0323 becomes s, 0323, 0307 in form D, and form C then joins s with 0323 to U+1E63
  // and that with 0307 to U+1E69. The K forms also replace compatibility characters, which is why
  // the ligature splits under KD and not under D.
  const Normalization cases[] = {
      {"D of e acute", {'c', 0xE9}, kCFStringNormalizationFormD, {'c', 'e', 0x301}},
      {"C of e and combining acute", {'e', 0x301}, kCFStringNormalizationFormC, {0xE9}},
      {"D orders combining marks",
       {'s', 0x307, 0x323},
       kCFStringNormalizationFormD,
       {'s', 0x323, 0x307}},
      {"C composes across reordering", {'s', 0x307, 0x323}, kCFStringNormalizationFormC, {0x1E69}},
      {"D of hangul", {0xAC00}, kCFStringNormalizationFormD, {0x1100, 0x1161}},
      {"D keeps the fi ligature", {0xFB01}, kCFStringNormalizationFormD, {0xFB01}},
      {"KD splits the fi ligature", {0xFB01}, kCFStringNormalizationFormKD, {'f', 'i'}},
      {"KC of superscript two", {0xB2, 0xE9}, kCFStringNormalizationFormKC, {'2', 0xE9}},
      {"emoji unchanged", {0xD83D, 0xDE00}, kCFStringNormalizationFormD, {0xD83D, 0xDE00}},
      {"lone surrogates stay in place",
       {0xDE00, 0xE9, 0xD83D},
       kCFStringNormalizationFormD,
       {0xDE00, 'e', 0x301, 0xD83D}},
      {"ascii", {'a', 'b'}, kCFStringNormalizationFormKC, {'a', 'b'}},
      {"empty", {}, kCFStringNormalizationFormD, {}},
  };
  for (const Normalization &c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef text = FromUnits(c.text);
    // A maximum of 0 means no limit, which the decompositions need: U+AC00 grows from one unit to
    // two.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    ASSERT_NE(copy, nullptr);
    CFStringNormalize(copy, c.form);
    EXPECT_EQ(UnitsOf(copy), c.normal);
    CFStringRef expected = FromUnits(c.normal);
    // The hash must follow the normalised text, as it would for a string created with those units.
    EXPECT_EQ(CFHash(copy), CFHash(expected));
    CFRelease(expected);
    CFRelease(copy);
    CFRelease(text);
  }
}

TEST_F(MutableStringTest, CreationFaultGivesNil) {
  // Each creation gets its own arming, since one armed with false is used up by the failure it
  // causes.
  qvx_fault_arm("cf.alloc", 1, false);
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 0, CFSTR("abc")), nullptr);
  qvx_fault_arm("cf.alloc", 1, true);
  EXPECT_EQ(CFStringCreateMutable(nullptr, 0), nullptr);
}

}  // namespace
