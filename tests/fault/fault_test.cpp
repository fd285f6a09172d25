/*
 * Tests the switchboard that makes chosen calls fail: a site is declared by name, armed for its
 * nth call, and asked through qvx_fault_hit whether to fail now. What is armed outlives a test, so
 * the fixture disarms everything after each one. The death tests arm sites in a child process,
 * which leaves the parent's untouched.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fault/fault.h"

namespace {

struct FaultTest : testing::Test {
  static void SetUpTestSuite() {
    // FaultDeathTest is a second suite to GoogleTest, so this can run twice in a process, and
    // declaring a site twice ends the program. The static's initialiser runs once.
    static const bool declared = [] {
      qvx_fault_declare("test.site", "a site of this test's own");
      qvx_fault_declare("test.other", "another site of this test's own");
      return true;
    }();
    (void)declared;
  }
  void TearDown() override { qvx_fault_disarm_all(); }
};

// Every site is listed once, with a dotted name of its area and something said about it.
TEST_F(FaultTest, SitesAreListedOnceWithADescription) {
  int count = 0;
  const qvx_fault_site *sites = qvx_fault_sites(&count);
  ASSERT_GT(count, 2);
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = sites[i].name;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_NE(name.find('.'), std::string::npos) << name;
    EXPECT_GT(std::string(sites[i].description).size(), 3u) << name;
  }
  EXPECT_TRUE(names.count("objc.alloc"));
  EXPECT_TRUE(names.count("test.site"));
}

using FaultDeathTest = FaultTest;

// A misspelt site stops the test at once instead of arming nothing.
TEST_F(FaultDeathTest, UndeclaredSitesStopTheProgram) {
  EXPECT_DEATH(qvx_fault_arm("objc.aloc", 1, 0), "\"objc.aloc\" is not declared");
  EXPECT_DEATH(
      {
        qvx_fault_arm("test.site", 1, 0);
        qvx_fault_hit("imaging.decode.pgn");
      },
      "\"imaging.decode.pgn\" is not declared");
  EXPECT_DEATH(qvx_fault_declare("objc.alloc", "again"), "declared twice");
}

TEST_F(FaultTest, UnarmedSiteNeverFails) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(qvx_fault_hit("test.site"));
  // Calls are counted only while a site is armed: five hits leave 0.
  EXPECT_EQ(qvx_fault_calls("test.site"), 0);
}

TEST_F(FaultTest, NthCallFailsOnceOrFromThenOn) {
  struct Case {
    int nth;
    int sticky;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, 0, {1, 0, 0, 0}},
      {3, 0, {0, 0, 1, 0}},
      {2, 1, {0, 1, 1, 1}},
      {0, 0, {1, 0, 0, 0}},  // anything below 1 means the next call
  };
  for (const Case &c : cases) {
    // Arming restarts the count, so the case {3, 0} fails on its own third call, whatever earlier
    // cases used up.
    qvx_fault_arm("test.site", c.nth, c.sticky);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(qvx_fault_hit("test.site"));
    EXPECT_EQ(got, c.expected) << "nth " << c.nth << " sticky " << c.sticky;
    EXPECT_EQ(qvx_fault_calls("test.site"), static_cast<int>(c.expected.size()));
    EXPECT_FALSE(qvx_fault_hit("test.other"));
  }
}

TEST_F(FaultTest, DisarmForgetsEverySite) {
  // Armed as sticky, the site would fail every call without the disarming.
  qvx_fault_arm("test.site", 1, 1);
  qvx_fault_disarm_all();
  EXPECT_FALSE(qvx_fault_hit("test.site"));
}

}  // namespace
