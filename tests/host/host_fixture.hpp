// The fixture of the host tests: the fake bundle loaded once per process, every entry served
// and the message box back on standard error before each test, and every host object,
// string, array and pending exception gone after it.
#pragma once

#include <gtest/gtest.h>

#include "host/host.hpp"
#include "host/resolver.hpp"

class HostTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // What loading the fake bundle gave.
  static const host::LoadResult &fake_load();
  // A host entry, as a bundle gets it.
  template <class F>
  static F entry(const char *name) {
    return reinterpret_cast<F>(host::resolve_entry(name));
  }
  // The fake bundle's record of its last call ("Constructor(data=abc)").
  std::string last_call();
  // One of the fake bundle's counters ("constructor", "destructor", "zeroed", "plain").
  int32_t counter(const char *name);

  host::Host &host = host::Host::instance();
};
