/*
 * Loads the fake bundle once for the process and puts the host into the same state on both sides
 * of each test. The host counts are checked last, after that reset. The helpers read the fake
 * bundle's records through its shared methods.
 */
#include "host_fixture.hpp"

namespace {

host::LoadResult &load_once() {
  // A local static, so later calls get the first result, even a failed one.
  static host::LoadResult result = host::Host::instance().load_bundle(FAKE_BUNDLE);
  return result;
}

}  // namespace

void HostTest::SetUpTestSuite() { load_once(); }

const host::LoadResult &HostTest::fake_load() { return load_once(); }

void HostTest::SetUp() {
  ASSERT_TRUE(fake_load()) << fake_load().error;
  host.answer_all_entries();
  host.release_msgbox();
}

void HostTest::TearDown() {
  host.answer_all_entries();
  host.release_msgbox();
  EXPECT_EQ(host.counts(), host::Counts{}) << host.counts().describe();
}

std::string HostTest::last_call() {
  return host.call_shared<host::String>("FakeImageQVX", "LastCall as String").text();
}

int32_t HostTest::counter(const char *name) {
  return host.call_shared<int32_t>("FakeImageQVX", "Counter(name as string) as integer",
                                   host::String::utf8(name));
}
