// The main of every test program: GoogleTest, with stand-in faults disarmed after each test so
// that one test's armed failure never leaks into the next.
#include <gtest/gtest.h>

#include "fault/fault.h"

namespace {

class DisarmFaults : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo &) override { qvx_fault_disarm_all(); }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new DisarmFaults);
  return RUN_ALL_TESTS();
}
