// NSColorQVX through the host: colours made with the Constructor and read back component by
// component, their registry entries, and wrappers that hold no colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "fault/fault.h"
#include "objc/debug.hpp"
#include "objc/runtime.h"
#include "sibling_fixture.hpp"

namespace qvxtest {
namespace {

// The signature text handed to make_with and construct; the arguments after it follow in this
// order.
constexpr const char *kConstructor =
    "Constructor(red as double, green as double, blue as double, alpha as double)";
// In the order of the fields of Components: Read picks them by index, so swapping two entries
// would swap two channels without a compile error.
constexpr const char *kComponents[] = {"Red as double", "Green as double", "Blue as double",
                                       "Alpha as double"};

using ColorClassTest = SiblingTest;

struct Components {
  double red, green, blue, alpha;
};

host::Object NewColor(const Components &c) {
  return host::Host::instance().make_with("NSColorQVX", kConstructor, c.red, c.green, c.blue,
                                          c.alpha);
}

// Makes four separate host calls, and takes a wrapper that holds no colour too: the last two tests
// here expect zeros from it.
Components Read(const host::Object &color) {
  host::Host &host = host::Host::instance();
  return {host.call<double>(color, kComponents[0]), host.call<double>(color, kComponents[1]),
          host.call<double>(color, kComponents[2]), host.call<double>(color, kComponents[3])};
}

// Word 0, as host code sees it through Handle.
id HeldColor(const host::Object &wrapper) {
  // Handle comes back as a signed 32-bit number. Going through uint32_t keeps an address with the
  // top bit set from being sign-extended where pointers are wider: 0x80001000 stays that, and does
  // not become 0xFFFFFFFF80001000.
  int32_t handle = host::Host::instance().property_as<int32_t>(wrapper, "Handle");
  return reinterpret_cast<id>(static_cast<std::uintptr_t>(static_cast<uint32_t>(handle)));
}

// Counts every live NSColor in the process, so tests compare it with a count taken before their
// own colours were made.
std::size_t LiveColors() { return objc::live_count(objc_getClass("NSColor")); }

TEST_F(ColorClassTest, ComponentsReadBackThroughSinglePrecision) {
  // A NaN that got through would fail the comparison below, since NaN equals nothing, itself
  // included.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    Components given, expected;
  } cases[] = {
      {"exact in single precision", {0.25, 0.5, 0.75, 1}, {0.25, 0.5, 0.75, 1}},
      {"narrowed", {0.1, 0.2, 0.3, 0.9}, {0.1f, 0.2f, 0.3f, 0.9f}},
      {"pinned to 0..1", {1.5, -0.25, 2, -1}, {1, 0, 1, 0}},
      {"NaN counts as 0", {nan, 0.5, nan, 1}, {0, 0.5, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host::Object color = NewColor(c.given);
    ASSERT_TRUE(color);
    Components back = Read(color);
    // Exact comparison is right here: a float widens to double without loss, so 0.1 has to come
    // back as precisely 0.1f, about 0.10000000149.
    EXPECT_EQ(back.red, c.expected.red);
    EXPECT_EQ(back.green, c.expected.green);
    EXPECT_EQ(back.blue, c.expected.blue);
    EXPECT_EQ(back.alpha, c.expected.alpha);
  }
}

TEST_F(ColorClassTest, AColourIsRegisteredUntilItsWrapperIsDestroyed) {
  const std::size_t colors = LiveColors();
  host::Object color = NewColor({1, 0, 0, 1});
  id held = HeldColor(color);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(objc_retainCount(held), 1u) << "the wrapper's reference only";
  EXPECT_EQ(RegisteredWrapper(held), color.get());
  EXPECT_EQ(LiveColors(), colors + 1);

  objc_retain(held);  // kept past the wrapper, to see what the destructor did to it
  color = host::Object();
  EXPECT_EQ(RegisteredWrapper(held), nullptr);
  // The count went from 1 to 2 with the retain above and is back at 1. Without that retain the
  // colour could be gone by now, and held could not be asked for its count.
  EXPECT_EQ(objc_retainCount(held), 1u) << "the wrapper gave its reference back";
  objc_release(held);
  EXPECT_EQ(LiveColors(), colors);

  // The allocator may give the new colour the address just freed. A registry entry left behind
  // would then turn up under the same key, pointing at the destroyed wrapper.
  host::Object next = NewColor({1, 0, 0, 1});
  EXPECT_EQ(RegisteredWrapper(HeldColor(next)), next.get()) << "a new wrapper, entered afresh";
  EXPECT_EQ(Read(next).red, 1.0);
}

TEST_F(ColorClassTest, ASecondWrapperOfTheSameColourLeavesTheFirstOnesEntry) {
  host::Object first = NewColor({0.5, 0.5, 0.5, 1});
  id held = HeldColor(first);
  // Host code pointed another wrapper's Handle at the same colour, giving it a reference.
  host::Object second = host().make("NSColorQVX");
  // The retain supplies the reference that the second wrapper gives up when it is destroyed;
  // without it, first would be left with a colour already released.
  host().set_property(second, "Handle",
                      static_cast<int32_t>(reinterpret_cast<std::uintptr_t>(objc_retain(held))));
  EXPECT_EQ(objc_retainCount(held), 2u);
  second = host::Object();
  EXPECT_EQ(RegisteredWrapper(held), first.get()) << "only the registered wrapper's entry goes";
  EXPECT_EQ(objc_retainCount(held), 1u);
  EXPECT_EQ(Read(first).red, 0.5);
}

TEST_F(ColorClassTest, TheConstructorRunAgainGivesTheOldColourUp) {
  host::Object color = NewColor({0, 1, 0, 1});
  id first = HeldColor(color);
  // Keeps the old colour alive past the second construction. Its count can then be read, and its
  // address cannot be reused for the new colour, which would spoil the comparison of second with
  // first.
  objc_retain(first);
  host().construct(color, kConstructor, 0.0, 0.0, 1.0, 0.5);
  id second = HeldColor(color);
  EXPECT_NE(second, first);
  EXPECT_EQ(RegisteredWrapper(first), nullptr);
  EXPECT_EQ(RegisteredWrapper(second), color.get());
  EXPECT_EQ(objc_retainCount(first), 1u);
  EXPECT_EQ(Read(color).blue, 1.0);
  EXPECT_EQ(Read(color).alpha, 0.5);
  objc_release(first);
}

TEST_F(ColorClassTest, AWrapperWithoutAColourReadsZero) {
  host::Object empty = host().make("NSColorQVX");
  ASSERT_TRUE(empty);
  EXPECT_EQ(HeldColor(empty), nullptr);
  // Alpha is 0 as well, so an empty wrapper reads differently from opaque black.
  for (const char *row : kComponents) EXPECT_EQ(host().call<double>(empty, row), 0.0) << row;
}

TEST_F(ColorClassTest, AColourCocoaCannotMakeLeavesTheWrapperEmpty) {
  const std::size_t colors = LiveColors();
  // Armed only around the construction and disarmed before the first assertion, so that a failing
  // ASSERT_TRUE cannot leave the fault armed for later tests.
  qvx_fault_arm("objc.alloc", 1, 0);
  host::Object color = NewColor({1, 1, 1, 1});
  qvx_fault_disarm_all();
  // The host object itself is still made; only the colour inside it is absent.
  ASSERT_TRUE(color);
  EXPECT_EQ(HeldColor(color), nullptr);
  EXPECT_EQ(Read(color).alpha, 0.0);
  EXPECT_EQ(LiveColors(), colors);
}

}  // namespace
}  // namespace qvxtest
