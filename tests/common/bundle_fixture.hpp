// Fixtures for tests that run the bundles in a host, as a host program would.
//
// BundleTest loads the sibling bundle and the plug-in once per process, from the build's lib
// folder, and makes the Cocoa environment ready before the first test (so that the objects of
// the one-time set-up are not counted against a test). Each test runs inside an autorelease
// pool of its own, as a host application's event loop would run each event, and ends with
// every host object, string and array, and every Cocoa object, that it made gone again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "alive.hpp"
#include "host/host.hpp"

namespace qvxtest {

// The folder holding the built bundles (QVX_BUILD_DIR/lib, set by CTest).
std::string BundleDir();
// Loads a bundle of that folder once per process; fails the test when it cannot.
void LoadBundleOnce(const std::string &file_name);

class BundleTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  host::Host &host() { return host::Host::instance(); }
  // The exception the last call raised, as its Message, or "" when it raised none.
  std::string TakeExceptionMessage();
  // Success when the last call raised the host exception a Cocoa exception of that name
  // becomes ("A Cocoa NAME was not handled: ..."), which it takes.
  testing::AssertionResult TookCocoaException(const std::string &name);

 private:
  Alive before_;
  void *pool_ = nullptr;
};

}  // namespace qvxtest
