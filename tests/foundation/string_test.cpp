// NSString's Foundation messages over CFString objects.
#include <cstring>

#include "foundation_test_support.hpp"

namespace {

using StringTest = LeakCheckedTest;

// Sends NSString messages to strings made by Foundation's factories and by Core Foundation, whose
// references go in as objects through AsId. The tests cover conversion from and to UTF-8,
// ownership, equality and copying, and what a null, out-of-range or unallocatable request gives.
// Factory strings are autoreleased, while the results of alloc with init, of copy and of the
// CFStringCreate functions are released by the test that made them.
id StringClass() { return reinterpret_cast<id>(objc::cls<"NSString">()); }

TEST_F(StringTest, Utf8TextMakesStringsAndInvalidTextMakesNil) {
  id made = Str("caf\xC3\xA9 \xF0\x9D\x84\x9E");
  ASSERT_NE(made, nullptr);
  // Length counts UTF-16 units, not bytes or characters: "caf", é and the space are five, and the
  // last character needs a surrogate pair, which makes seven.
  EXPECT_EQ(objc::send<unsigned>(made, objc::sel<"length">()), 7u);
  EXPECT_EQ(TextOf(made), "caf\xC3\xA9 \xF0\x9D\x84\x9E");
  // 0xC3 opens a two-byte sequence that the text ends without. The result is nil, not a string
  // with a replacement character.
  EXPECT_EQ(Str("bad \xC3"), nullptr);
  EXPECT_EQ(TextOf(objc::send<id>(StringClass(), objc::sel<"string">())), "");
}

TEST_F(StringTest, InitWithUtf8StringGivesAnOwnedString) {
  id made = objc::send<id>(objc::send<id>(StringClass(), objc::sel<"alloc">()),
                           objc::sel<"initWithUTF8String:">(), "owned");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(objc_retainCount(made), 1u);
  EXPECT_EQ(TextOf(made), "owned");
  objc_release(made);

  id invalid = objc::send<id>(objc::send<id>(StringClass(), objc::sel<"alloc">()),
                              objc::sel<"initWithUTF8String:">(), "\xFF");
  EXPECT_EQ(invalid, nullptr) << "and the allocated receiver is released";
}

TEST_F(StringTest, NilCStringRaisesInvalidArgument) {
  // A typed variable, so that the send passes a const char * and not a std::nullptr_t.
  const char *none = nullptr;
  EXPECT_EQ(NameOfRaised(
                [&] { objc::send<id>(StringClass(), objc::sel<"stringWithUTF8String:">(), none); }),
            "NSInvalidArgumentException");
  EXPECT_EQ(NameOfRaised([&] {
              objc::send<id>(objc::send<id>(StringClass(), objc::sel<"alloc">()),
                             objc::sel<"initWithUTF8String:">(), none);
            }),
            "NSInvalidArgumentException");
}

TEST_F(StringTest, Utf8StringOutlivesItsStringUntilThePoolDrains) {
  // A pool of its own lets the test choose the moment when the string goes.
  void *pool = objc_autoreleasePoolPush();
  CFStringRef owned = CFStringCreateWithCString(nullptr, "kept \xC3\xA9", kCFStringEncodingUTF8);
  const char *text = objc::send<const char *>(AsId(owned), objc::sel<"UTF8String">());
  EXPECT_EQ(objc::send<const char *>(AsId(owned), objc::sel<"UTF8String">()), text)
      << "the UTF-8 is made once";
  CFRelease(owned);
  // Fatal, because the text is read next, and that is valid only while the pool keeps the string.
  ASSERT_TRUE(objc::is_live(owned)) << "the pool still holds the string";
  EXPECT_STREQ(text, "kept \xC3\xA9");
  objc_autoreleasePoolPop(pool);
  EXPECT_FALSE(objc::is_live(owned));
}

TEST_F(StringTest, Utf8StringOfUnpairedSurrogateIsNil) {
  // 0xD800 is half of a surrogate pair. A string may hold it alone, but it has no UTF-8 form, so
  // the whole conversion answers null.
  const UniChar lone[] = {'a', 0xD800};
  CFStringRef string = CFStringCreateWithCharacters(nullptr, lone, 2);
  EXPECT_EQ(objc::send<const char *>(AsId(string), objc::sel<"UTF8String">()), nullptr);
  CFRelease(string);
}

TEST_F(StringTest, CharacterAtIndexRaisesRangeExceptionPastTheEnd) {
  id text = Str("ab");
  EXPECT_EQ(objc::send<UniChar>(text, objc::sel<"characterAtIndex:">(), 1u), 'b');
  EXPECT_EQ(NameOfRaised([&] { objc::send<UniChar>(text, objc::sel<"characterAtIndex:">(), 2u); }),
            "NSRangeException");
}

TEST_F(StringTest, EqualityAndHashFollowTheText) {
  id a = Str("same");
  id b = Str("same");
  id c = Str("other");
  EXPECT_TRUE(objc::send<BOOL>(a, objc::sel<"isEqualToString:">(), b));
  EXPECT_TRUE(objc::send<BOOL>(a, objc::sel<"isEqual:">(), AsId(CFSTR("same"))));
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqualToString:">(), c));
  // A nil argument is simply unequal here, whereas a null C string given to the makers raises.
  EXPECT_FALSE(objc::send<BOOL>(a, objc::sel<"isEqualToString:">(), static_cast<id>(nullptr)));
  EXPECT_EQ(objc::send<unsigned>(a, objc::sel<"hash">()),
            objc::send<unsigned>(b, objc::sel<"hash">()));
}

TEST_F(StringTest, CopyAndDescriptionAreTheStringItself) {
  id text = Str("immutable");
  id copy = objc::send<id>(text, objc::sel<"copy">());
  // An immutable string answers copy with itself, retained: the count goes from 1 to 2, and the
  // caller owes a release.
  EXPECT_EQ(copy, text);
  EXPECT_EQ(objc_retainCount(text), 2u);
  objc_release(copy);
  EXPECT_EQ(objc::send<id>(text, objc::sel<"description">()), text);
}

TEST_F(StringTest, CreationFaultMakesFactoriesAnswerNil) {
  qvx_fault_arm("cf.alloc", 1, 1);
  EXPECT_EQ(Str("text"), nullptr);
  // The format is a constant string because Str would answer nil under the fault, and a nil format
  // raises instead of answering nil.
  EXPECT_EQ(objc::send<id>(StringClass(), objc::sel<"stringWithFormat:">(), AsId(CFSTR("%d")), 1),
            nullptr);
  qvx_fault_disarm_all();
}

}  // namespace
