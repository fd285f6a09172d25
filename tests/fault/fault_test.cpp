/*
 * Checks the fault injector: a named site is armed with the number of the call that fails and a
 * flag for whether later calls fail too, and qvx_fault_hit reports whether the current call fails.
 * Armed sites outlast a test, so the fixture disarms them after each one.
 */
#include <gtest/gtest.h>
#include <vector>

#include "fault/fault.h"

namespace {

struct FaultTest : testing::Test {
  void TearDown() override { qvx_fault_disarm_all(); }
};

TEST_F(FaultTest, UnarmedSiteNeverFails) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(qvx_fault_hit("test.site"));
  // Calls to an unarmed site are not counted.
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
    // Arming again restarts the count, so the cases can share one site. With nth 3 and no
    // stickiness, calls one and two pass, the third fails and the fourth passes.
    qvx_fault_arm("test.site", c.nth, c.sticky);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(qvx_fault_hit("test.site"));
    EXPECT_EQ(got, c.expected) << "nth " << c.nth << " sticky " << c.sticky;
    EXPECT_EQ(qvx_fault_calls("test.site"), static_cast<int>(c.expected.size()));
    EXPECT_FALSE(qvx_fault_hit("other.site"));
  }
}

TEST_F(FaultTest, DisarmForgetsEverySite) {
  qvx_fault_arm("test.site", 1, 1);
  qvx_fault_disarm_all();
  EXPECT_FALSE(qvx_fault_hit("test.site"));
}

}  // namespace
