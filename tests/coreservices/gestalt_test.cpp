/*
 * Exercises the Gestalt selector table through its public calls: set, new, replace, delete and
 * query. Selectors live in one process-wide table, so what one test adds stays visible to the next
 * until the fixture deletes it. The tests go from the plain life of a value to the refusals:
 * duplicates, absent selectors, a null response pointer, and an allocation failure injected
 * through the fault site. Response variables often start at a known value, so a call that writes
 * when it should not shows up.
 */
#include <gtest/gtest.h>

#include "CoreServices/CoreServices.h"
#include "fault/fault.h"

namespace {

constexpr OSType kFirst = qvx::FourCharCodeOf("tQa1");
constexpr OSType kSecond = qvx::FourCharCodeOf("tQa2");
constexpr OSType kThird = qvx::FourCharCodeOf("tQa3");

// Each test uses selectors of its own and deletes them, so the process-wide table is left as
// the system made it.
struct GestaltTest : testing::Test {
  void TearDown() override {
    // Tests rarely add all three, so deleting an absent selector is normal here and its error
    // result is ignored.
    for (OSType selector : {kFirst, kSecond, kThird}) DeleteGestaltValue(selector);
  }
};

TEST(FourCharCodeTest, MatchesTheMultiCharacterConstant) {
  EXPECT_EQ(qvx::FourCharCodeOf("QVXi"), 0x51565869u);
  // Bytes from 0x80 up must not sign-extend into their neighbours, and an embedded zero must count
  // as a character instead of ending the string.
  EXPECT_EQ(qvx::FourCharCodeOf("\xff\x00\x01\x80"), 0xff000180u);
}

TEST_F(GestaltTest, SetValueIsAnsweredUntilDeleted) {
  const OSType selector = kFirst;
  SInt32 response = 77;
  EXPECT_EQ(Gestalt(selector, &response), gestaltUndefSelectorErr);
  EXPECT_EQ(response, 77) << "a failed Gestalt leaves the response alone";

  ASSERT_EQ(SetGestaltValue(selector, 0x12345678), noErr);
  ASSERT_EQ(Gestalt(selector, &response), noErr);
  EXPECT_EQ(response, 0x12345678);

  ASSERT_EQ(SetGestaltValue(selector, -1), noErr) << "set also changes an existing value";
  ASSERT_EQ(Gestalt(selector, &response), noErr);
  EXPECT_EQ(response, -1);

  EXPECT_EQ(DeleteGestaltValue(selector), noErr);
  EXPECT_EQ(Gestalt(selector, &response), gestaltUndefSelectorErr);
  EXPECT_EQ(DeleteGestaltValue(selector), gestaltUndefSelectorErr);
}

TEST_F(GestaltTest, NewAndReplaceRequireAbsenceAndPresence) {
  const OSType selector = kSecond;
  SInt32 response = 0;
  // Replace must not create the entry it failed to find, which the query after it confirms.
  EXPECT_EQ(ReplaceGestaltValue(selector, 5), gestaltUndefSelectorErr);
  EXPECT_EQ(Gestalt(selector, &response), gestaltUndefSelectorErr);

  EXPECT_EQ(NewGestaltValue(selector, 5), noErr);
  EXPECT_EQ(NewGestaltValue(selector, 6), gestaltDupSelectorErr);
  ASSERT_EQ(Gestalt(selector, &response), noErr);
  EXPECT_EQ(response, 5) << "a refused NewGestaltValue keeps the first value";

  EXPECT_EQ(ReplaceGestaltValue(selector, 7), noErr);
  ASSERT_EQ(Gestalt(selector, &response), noErr);
  EXPECT_EQ(response, 7);
}

TEST_F(GestaltTest, SelectorsAreDistinctByAllFourCharacters) {
  ASSERT_EQ(SetGestaltValue(kFirst, 1), noErr);
  ASSERT_EQ(SetGestaltValue(kSecond, 2), noErr);
  SInt32 one = 0, two = 0, none = 0;
  EXPECT_EQ(Gestalt(kFirst, &one), noErr);
  EXPECT_EQ(Gestalt(kSecond, &two), noErr);
  EXPECT_EQ(Gestalt(kThird, &none), gestaltUndefSelectorErr);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(two, 2);
}

TEST_F(GestaltTest, SystemVersionIsAnswered) {
  SInt32 version = 0, major = 0, minor = 0;
  ASSERT_EQ(Gestalt(qvx::FourCharCodeOf("sysv"), &version), noErr);
  ASSERT_EQ(Gestalt(qvx::FourCharCodeOf("sys1"), &major), noErr);
  ASSERT_EQ(Gestalt(qvx::FourCharCodeOf("sys2"), &minor), noErr);
  // The combined version is written in hex digits, so 10 appears as 0x10, while the separate major
  // and minor answers are plain integers.
  EXPECT_EQ(version, 0x1068);
  EXPECT_EQ(major, 10);
  EXPECT_EQ(minor, 6);
}

TEST_F(GestaltTest, NilResponseIsAParameterError) {
  EXPECT_EQ(Gestalt(qvx::FourCharCodeOf("sysv"), nullptr), paramErr);
}

TEST_F(GestaltTest, FaultRefusesNewSelectorsButNotChanges) {
  const OSType existing = kFirst;
  const OSType fresh = kSecond;
  ASSERT_EQ(SetGestaltValue(existing, 1), noErr);
  // The last argument makes the failure sticky. With a one-shot fault the first refusal would use
  // it up and NewGestaltValue below would succeed.
  qvx_fault_arm("cs.gestalt.set", 1, 1);
  EXPECT_EQ(SetGestaltValue(fresh, 2), memFullErr);
  EXPECT_EQ(NewGestaltValue(fresh, 2), memFullErr);
  EXPECT_EQ(SetGestaltValue(existing, 3), noErr) << "changing a value allocates nothing";
  qvx_fault_disarm_all();

  SInt32 response = 0;
  // A refused set must leave no half-made entry behind.
  EXPECT_EQ(Gestalt(fresh, &response), gestaltUndefSelectorErr);
  ASSERT_EQ(Gestalt(existing, &response), noErr);
  EXPECT_EQ(response, 3);
}

}  // namespace
