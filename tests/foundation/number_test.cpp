// NSNumber: each factory's value read back through every accessor, and numbers as objects.
#include <cmath>
#include <functional>
#include <limits>

#include "foundation_test_support.hpp"

namespace {

using NumberTest = LeakCheckedTest;

id NumberClass() { return reinterpret_cast<id>(objc::cls<"NSNumber">()); }
id WithBool(BOOL v) { return objc::send<id>(NumberClass(), objc::sel<"numberWithBool:">(), v); }
// The typed parameter of each maker fixes the argument type of the message, so an int literal
// can't reach a factory that expects a double.
id WithInt(int v) { return objc::send<id>(NumberClass(), objc::sel<"numberWithInt:">(), v); }
id WithFloat(float v) { return objc::send<id>(NumberClass(), objc::sel<"numberWithFloat:">(), v); }
id WithDouble(double v) {
  return objc::send<id>(NumberClass(), objc::sel<"numberWithDouble:">(), v);
}

TEST_F(NumberTest, EveryAccessorConvertsAsCDoes) {
  // One row gives a number and what each accessor must answer for it, so a conversion that is
  // right for one accessor and wrong for another shows up by name.
  struct Case {
    const char *name;
    std::function<id()> make;
    BOOL as_bool;
    int as_int;
    float as_float;
    double as_double;
    const char *description;
  };
  // A BOOL of 2 is stored as 1. 2.9 and -2.9 lose their fraction towards zero, giving 2 and -2.
  // 1e-300 is 0 as an int and as a float yet still true, so boolValue must test the stored double.
  // 1e12 does not fit an int and answers the largest one, where a plain C cast would be undefined.
  const Case cases[] = {
      {"bool yes", [] { return WithBool(YES); }, YES, 1, 1.0f, 1.0, "1"},
      {"bool from any non-zero", [] { return WithBool(static_cast<BOOL>(2)); }, YES, 1, 1, 1, "1"},
      {"bool no", [] { return WithBool(NO); }, NO, 0, 0, 0, "0"},
      {"int", [] { return WithInt(-42); }, YES, -42, -42.0f, -42.0, "-42"},
      {"float keeps single precision", [] { return WithFloat(66.6666718f); }, YES, 66, 66.6666718f,
       static_cast<double>(66.6666718f), "66.66667"},
      {"double", [] { return WithDouble(2.9); }, YES, 2, 2.9f, 2.9, "2.9"},
      {"negative double truncates", [] { return WithDouble(-2.9); }, YES, -2, -2.9f, -2.9, "-2.9"},
      {"tiny double is true", [] { return WithDouble(1e-300); }, YES, 0, 0.0f, 1e-300, "1e-300"},
      {"huge double clamps the int", [] { return WithDouble(1e12); }, YES, 2147483647, 1e12f, 1e12,
       "1000000000000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    id number = c.make();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(objc::send<BOOL>(number, objc::sel<"boolValue">()), c.as_bool);
    EXPECT_EQ(objc::send<int>(number, objc::sel<"intValue">()), c.as_int);
    // Exact comparison is right here: the expected values are literals of the same type, rounded
    // just as the stored ones are.
    EXPECT_EQ(objc::send<float>(number, objc::sel<"floatValue">()), c.as_float);
    EXPECT_EQ(objc::send<double>(number, objc::sel<"doubleValue">()), c.as_double);
    EXPECT_EQ(TextOf(objc::send<id>(number, objc::sel<"description">())), c.description);
  }
}

TEST_F(NumberTest, NaNIsTrueAndHasNoIntegerValue) {
  id nan = WithDouble(std::numeric_limits<double>::quiet_NaN());
  // NaN is true because it does not compare equal to zero, and its intValue is fixed at 0 because
  // a cast would be undefined.
  EXPECT_EQ(objc::send<BOOL>(nan, objc::sel<"boolValue">()), YES);
  EXPECT_EQ(objc::send<int>(nan, objc::sel<"intValue">()), 0);
  EXPECT_TRUE(std::isnan(objc::send<double>(nan, objc::sel<"doubleValue">())));
  // NaN differs from every value, another NaN included, and isEqual: keeps to that.
  EXPECT_FALSE(objc::send<BOOL>(nan, objc::sel<"isEqual:">(), WithDouble(NAN)));
}

TEST_F(NumberTest, EqualValuesAreEqualWithEqualHashesAcrossKinds) {
  id two_int = WithInt(2);
  id two_double = WithDouble(2.0);
  id two_and_a_half = WithFloat(2.5f);
  EXPECT_TRUE(objc::send<BOOL>(two_int, objc::sel<"isEqual:">(), two_double));
  // Numbers that are equal must hash alike, or a dictionary could miss a key stored as the int 2
  // and looked up as the double 2.0.
  EXPECT_EQ(objc::send<unsigned>(two_int, objc::sel<"hash">()),
            objc::send<unsigned>(two_double, objc::sel<"hash">()));
  EXPECT_FALSE(objc::send<BOOL>(two_int, objc::sel<"isEqual:">(), two_and_a_half));
  // 2.5 is exact in both float and double. A value such as 0.1 is rounded differently in each, and
  // would not serve here.
  EXPECT_TRUE(objc::send<BOOL>(two_and_a_half, objc::sel<"isEqual:">(), WithDouble(2.5)));
  // A string with the same text as the number's description is still not equal to it.
  EXPECT_FALSE(objc::send<BOOL>(two_int, objc::sel<"isEqual:">(), Str("2")));
}

// As Cocoa's factories do, a number whose memory cannot be had raises rather than answering nil.
TEST_F(NumberTest, CreationFaultRaisesNSMallocException) {
  qvx_fault_arm("ns.alloc", 1, 0);
  EXPECT_EQ(NameOfRaised([] { WithFloat(1.5f); }), "NSMallocException");
  // Made with no disarming in between: the fault was armed for a single failure, which the call
  // above used up.
  EXPECT_NE(WithFloat(1.5f), nullptr);
}

// YES and NO are one object each, made with the class: asking for them never allocates, so an
// allocation failure cannot turn a dictionary of options into one without them.
TEST_F(NumberTest, BooleansAreSharedAndNeverFail) {
  // Kept as pointers to compare with, since the test is about getting the same two objects every
  // time.
  const id yes = WithBool(YES), no = WithBool(NO);
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(no, nullptr);
  EXPECT_NE(yes, no);
  for (const char *site : {"ns.alloc", "objc.alloc"}) {
    // The fault stays armed over both requests, so an allocation in either of them would show as a
    // raise or as a different object.
    qvx_fault_arm(site, 1, 1);
    EXPECT_EQ(WithBool(YES), yes) << site;
    EXPECT_EQ(WithBool(NO), no) << site;
    qvx_fault_disarm_all();
  }
  // The shared objects must still hold their values after the armed rounds.
  EXPECT_TRUE(objc::send<BOOL>(yes, objc::sel<"boolValue">()));
  EXPECT_EQ(objc::send<int>(no, objc::sel<"intValue">()), 0);
}

}  // namespace
