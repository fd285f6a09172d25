// The fixture of the Core Foundation, Foundation and AppKit tests: each test runs inside an
// autorelease pool and must end, once the pool has drained, with as many live objects as it
// began with (constant strings aside, which live for the process by design).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "CoreFoundation/LiveObjects.hpp"
#include "objc/debug.hpp"
#include "objc/runtime.h"

class LeakCheckedTest : public testing::Test {
 protected:
  void SetUp() override {
    live_at_start_ = cf::LiveObjectsExceptConstants();
    classes_at_start_ = objc::live_by_class();
    pool_ = objc_autoreleasePoolPush();
  }
  void TearDown() override {
    objc_autoreleasePoolPop(pool_);
    EXPECT_EQ(cf::LiveObjectsExceptConstants(), live_at_start_) << Changes();
  }

 private:
  // The classes whose live counts differ from the start, for the failure message.
  std::string Changes() const {
    std::map<std::string, std::pair<std::size_t, std::size_t>> counts;
    for (const auto &[name, count] : classes_at_start_) counts[name].first = count;
    for (const auto &[name, count] : objc::live_by_class()) counts[name].second = count;
    std::string text;
    for (const auto &[name, pair] : counts) {
      if (pair.first == pair.second) continue;
      text +=
          name + ": " + std::to_string(pair.first) + " -> " + std::to_string(pair.second) + "\n";
    }
    return text;
  }

  std::size_t live_at_start_ = 0;
  std::map<std::string, std::size_t> classes_at_start_;
  void *pool_ = nullptr;
};
