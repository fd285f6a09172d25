// Loading bundles: REALPluginMain run with the resolver, the version announced, classes in
// registration order, refusals reported, and clear errors for what is not a bundle.
#include "host_fixture.hpp"

namespace {

TEST_F(HostTest, LoadingRunsPluginMainWhichRegistersItsClassesInOrder) {
  std::vector<std::string> names;
  for (const host::ClassInfo *cls : host.classes()) {
    if (cls->bundle == FAKE_BUNDLE) names.push_back(cls->name);
  }
  // The order is that of the register_class calls in REALPluginMain. BrokenFakeQVX is registered
  // third and is absent because the host refuses it.
  EXPECT_EQ(names, (std::vector<std::string>{"FakeImageQVX", "FakeExceptionQVX"}));
  // Without this flag the test would pass when no bundle matched the path, having compared
  // nothing.
  bool found = false;
  for (const host::BundleInfo &b : host.bundles()) {
    if (b.path != FAKE_BUNDLE) continue;
    found = true;
    EXPECT_EQ(b.version, 9);
  }
  EXPECT_TRUE(found);
}

TEST_F(HostTest, ClassesABundleRegistersThatTheHostCannotServeAreReported) {
  ASSERT_EQ(fake_load().refused.size(), 1u);
  // Columns count from 1, so column 12 of "Broken(x as)" is the closing parenthesis, where the
  // type should begin.
  EXPECT_EQ(fake_load().refused[0],
            "class \"BrokenFakeQVX\" refused: method row 1: declaration \"Broken(x as)\": "
            "expected a type at column 12");
  EXPECT_EQ(host.find_class("BrokenFakeQVX"), nullptr);
}

TEST_F(HostTest, WhatIsNotALoadableBundleGivesAClearError) {
  struct Case {
    std::string path, error;
  };
  // Expected texts that end in ": " are followed by further detail that the test leaves open.
  const Case cases[] = {
      {"", "no bundle path given"},
      {"/nonexistent/QVXFamily.so", "no bundle at /nonexistent/QVXFamily.so"},
      {NOT_A_LIBRARY, std::string("cannot load bundle ") + NOT_A_LIBRARY + ": "},
      {NO_ENTRY_BUNDLE, std::string("bundle ") + NO_ENTRY_BUNDLE + " has no REALPluginMain: "},
      {FAKE_BUNDLE, std::string("bundle ") + FAKE_BUNDLE + " is already loaded"},
  };
  for (const Case &c : cases) {
    host::LoadResult result = host.load_bundle(c.path);
    EXPECT_FALSE(result) << c.path;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
}

TEST_F(HostTest, RegisterPluginVersionOutsideLoadingChangesNoBundle) {
  // Passes 10 because it differs from the 9 announced during loading; a stray write to the
  // bundle's record would show.
  entry<RegisterPluginVersionProc>("RegisterPluginVersion")(10);
  for (const host::BundleInfo &b : host.bundles()) {
    if (b.path == FAKE_BUNDLE) {
      EXPECT_EQ(b.version, 9);
    }
  }
}

}  // namespace
