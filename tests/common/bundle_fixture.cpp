/*
 * Loads bundles into the process's one host and puts each test between two snapshots of what is
 * alive. The suite's set-up loads both bundles and makes a first object, so what stays for the
 * process is already in the first snapshot. TearDown drains the pool before it takes the second,
 * since autoreleased objects would otherwise count as left behind.
 */
#include "bundle_fixture.hpp"

#include <cstdlib>
#include <set>

#include "objc/runtime.h"

namespace qvxtest {

std::string BundleDir() {
  const char *build = std::getenv("QVX_BUILD_DIR");
  return std::string(build != nullptr ? build : QVX_DEFAULT_BUILD_DIR) + "/lib";
}

void LoadBundleOnce(const std::string &file_name) {
  static std::set<std::string> loaded;
  if (loaded.count(file_name) != 0) return;
  host::LoadResult result = host::Host::instance().load_bundle(BundleDir() + "/" + file_name);
  // A failed assertion returns from here, so the name is not recorded and a later call tries the
  // load again.
  ASSERT_TRUE(result.ok) << result.error;
  loaded.insert(file_name);
}

void BundleTest::SetUpTestSuite() {
  LoadBundleOnce("QVXFamily.so");
  LoadBundleOnce("NSImageQVX.so");
  // The first object of either class makes the environment ready; it stays for the process.
  host::Host::instance().make("NSImageRepQVX");
  host::Host::instance().take_exception();
}

void BundleTest::SetUp() {
  before_ = AliveNow();
  pool_ = objc_autoreleasePoolPush();
}

void BundleTest::TearDown() {
  objc_autoreleasePoolPop(pool_);
  EXPECT_FALSE(host().take_exception().has_value()) << "an exception was raised and not checked";
  Alive after = AliveNow();
  EXPECT_EQ(after, before_) << "before: " << before_.describe() << "\nafter:  " << after.describe();
}

std::string BundleTest::TakeExceptionMessage() {
  std::optional<host::Object> raised = host().take_exception();
  if (!raised) return "";
  return host().string_property(*raised, "Message");
}

testing::AssertionResult BundleTest::TookCocoaException(const std::string &name) {
  const std::string message = TakeExceptionMessage();
  // A match at position 0 is a prefix test. The exception has been taken by now, even when the
  // name differs.
  if (message.rfind("A Cocoa " + name + " was not handled: ", 0) == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the exception's message: \"" << message << "\"";
}

}  // namespace qvxtest
