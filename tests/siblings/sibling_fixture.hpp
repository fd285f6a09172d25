// The fixture of the sibling bundle's tests: QVXFamily.so alone, loaded once per process, each
// test in a pool of its own and leak-checked as BundleTest does. The family registry is the one
// the bundle publishes under 'QVXi' on first use.
#pragma once

#include "CoreFoundation/CoreFoundation.h"
#include "bundle_fixture.hpp"

namespace qvxtest {

class SiblingTest : public BundleTest {
 protected:
  static void SetUpTestSuite();
  // The registry as the bundle published it (nil before its first colour wrapper).
  static CFMutableDictionaryRef Registry();
  // The wrapper the registry holds for a Cocoa object, or nil.
  static REALobject RegisteredWrapper(id object);
};

}  // namespace qvxtest
