// The live-object set against a reference set: random inserts and removals over addresses
// that collide in the table (nearby, aligned), through several growths, so that a removal that
// breaks a probe run shows up as an address lost or found again.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "internal/live_table.hpp"

namespace {

const void *Address(uint32_t n) { return reinterpret_cast<const void *>(uintptr_t{n} * 16 + 16); }

TEST(LiveTable, AgreesWithAReferenceSetThroughChurn) {
  objc::internal::LiveTable table;
  std::set<const void *> reference;
  std::mt19937 random(12345);
  std::uniform_int_distribution<uint32_t> pick(0, 6000);
  for (int step = 0; step < 200000; ++step) {
    const void *address = Address(pick(random));
    if (reference.count(address) != 0) {
      table.erase(address);
      reference.erase(address);
    } else {
      table.insert(address);
      reference.insert(address);
    }
    if (step % 10000 == 0) {
      for (uint32_t n = 0; n <= 6000; ++n) {
        ASSERT_EQ(table.contains(Address(n)), reference.count(Address(n)) != 0) << n;
      }
    }
  }
  EXPECT_EQ(table.size(), reference.size());
  for (const void *address : std::vector<const void *>(reference.begin(), reference.end())) {
    table.erase(address);
  }
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.contains(Address(1)));
  EXPECT_FALSE(table.contains(nullptr));
  table.erase(Address(1));  // absent: nothing happens
}

}  // namespace
