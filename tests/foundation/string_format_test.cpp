// stringWithFormat: with Cocoa's %@ and the printf conversions, each case a call and the text
// it must give.
#include <functional>

#include "foundation_test_support.hpp"

namespace {

using StringFormatTest = LeakCheckedTest;

// Runs format strings through stringWithFormat: and compares the result, as UTF-8, with the
// expected text. Each row of the table holds a closure and not a list of arguments, because every
// row passes different types and needs a variadic call of its own. The other tests cover strings
// of 16-bit units, the ownership that initWithFormat: gives, and the exceptions that come from a
// nil format or an unusable object argument.
struct FormatCase {
  const char *name;
  std::function<std::string()> format;
  const char *expected;
};

id Number(int value) {
  return objc::send<id>(objc::cls<"NSNumber">(), objc::sel<"numberWithInt:">(), value);
}

// Size modifiers cut the argument down: 70000 as %hd is 70000 - 65536 = 4464, and 300 as %hhu is
// 300 - 256 = 44. A * takes its width or precision from the arguments, ahead of the value. %.*f
// with 1 and 2.25 gives 2.2, since the exact tie rounds to the even digit.
TEST_F(StringFormatTest, ObjectsAndNumbersAreWrittenAsCocoaWritesThem) {
  // An unknown conversion takes no argument, so in "%k and %d" the 5 goes to %d. Bytes for %s that
  // are not valid UTF-8 are read as Mac Roman, where 0x8E is é. One expected text is split before
  // its "1", because the escape \xA5 would otherwise take that digit as part of itself.
  const FormatCase cases[] = {
      {"message text as the bridge writes it",
       [] { return Format("A Cocoa %@ was not handled: %@", Str("NSRangeException"), Str("out")); },
       "A Cocoa NSRangeException was not handled: out"},
      {"nil object", [] { return Format("[%@]", static_cast<id>(nullptr)); }, "[(null)]"},
      {"number object", [] { return Format("%@ items", Number(42)); }, "42 items"},
      {"constant string", [] { return Format("%@!", AsId(CFSTR("hi"))); }, "hi!"},
      {"object width and precision",
       [] { return Format("[%6@|%-4@|%.2@]", Str("ab"), Str("cd"), Str("xyz")); },
       "[    ab|cd  |xy]"},
      {"int", [] { return Format("%d %i %+d", -7, 12, 3); }, "-7 12 +3"},
      {"unsigned and hex", [] { return Format("%u %x %X %#o", 4000000000u, 255u, 255u, 8u); },
       "4000000000 ff FF 010"},
      {"long", [] { return Format("%ld %lu", -2147483647L - 1, 4294967295UL); },
       "-2147483648 4294967295"},
      {"long long", [] { return Format("%lld %llx %qd", -9000000000LL, 0x123456789abcULL, 5LL); },
       "-9000000000 123456789abc 5"},
      {"short and char sizes", [] { return Format("%hd %hhu", 70000, 300); }, "4464 44"},
      {"double", [] { return Format("%f %.2f %g %e", 1.5, 3.14159, 0.0001, 12345.0); },
       "1.500000 3.14 0.0001 1.234500e+04"},
      {"float promoted", [] { return Format("%g", static_cast<double>(66.6666718f)); }, "66.6667"},
      {"width from arguments", [] { return Format("[%*d|%-*d|%.*f]", 4, 7, 3, 8, 1, 2.25); },
       "[   7|8  |2.2]"},
      {"char and unichar", [] { return Format("%c%c%C", static_cast<int>('o'), 0xE9, 0x20AC); },
       "o\xC3\xA9\xE2\x82\xAC"},
      {"c string utf-8", [] { return Format("<%s>", "caf\xC3\xA9"); }, "<caf\xC3\xA9>"},
      {"c string not utf-8 reads as mac roman", [] { return Format("%s", "caf\x8E"); },
       "caf\xC3\xA9"},
      {"nil c string", [] { return Format("%s", static_cast<const char *>(nullptr)); }, "(null)"},
      {"c string width", [] { return Format("[%5s|%-5s]", "ab", "cd"); }, "[   ab|cd   ]"},
      {"percent", [] { return Format("100%% of %d", 3); }, "100% of 3"},
      {"pointer", [] { return Format("%p", reinterpret_cast<void *>(0x1f00)); }, "0x1f00"},
      {"unknown conversion kept as written", [] { return Format("%k and %d", 5); }, "%k and 5"},
      {"text around multibyte format", [] { return Format("\xE6\x97\xA5%d\xE6\x9C\xAC", 1); },
       "\xE6\x97\xA5"
       "1\xE6\x9C\xAC"},
      {"trailing percent", [] { return Format("50%"); }, "50%"},
  };
  for (const FormatCase &c : cases) EXPECT_EQ(c.format(), c.expected) << c.name;
}

TEST_F(StringFormatTest, UnicodeUnitStringsAreCopied) {
  // %S takes no length, so the closing 0 unit marks the end. 0x4E2D comes out as the three bytes
  // E4 B8 AD.
  const UniChar units[] = {'o', 0x4E2D, 'k', 0};
  EXPECT_EQ(Format("%S", units),
            "o\xE4\xB8\xAD"
            "k");
}

TEST_F(StringFormatTest, InitWithFormatGivesAnOwnedString) {
  id allocated = objc::send<id>(objc::cls<"NSString">(), objc::sel<"alloc">());
  // Only the initialiser's answer is used from here on, since an init may return an object other
  // than its receiver.
  id made = objc::send<id>(allocated, objc::sel<"initWithFormat:">(), Str("%d-%@"), 5, Str("x"));
  EXPECT_EQ(objc_retainCount(made), 1u);
  EXPECT_EQ(TextOf(made), "5-x");
  objc_release(made);
}

TEST_F(StringFormatTest, NilFormatRaisesInvalidArgument) {
  EXPECT_EQ(NameOfRaised([] {
              // Sent directly and not through Format, which would first pass a null C string to
              // Str and raise the same exception name for another reason.
              objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithFormat:">(),
                             static_cast<id>(nullptr));
            }),
            "NSInvalidArgumentException");
}

TEST_F(StringFormatTest, DescriptionThatRaisesPassesTheExceptionOn) {
  // No object lives at this address, so asking it for its description raises the runtime's error,
  // which the formatter must let through.
  id not_an_object = reinterpret_cast<id>(0x10);
  EXPECT_EQ(NameOfRaised([&] { Format("%@", not_an_object); }), "NSInvalidArgumentException");
}

}  // namespace
