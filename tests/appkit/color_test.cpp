// NSColor: the shared colours, the factories (pinned components, colour space names), equality,
// copies, and -set as the current context's fill colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppKit/AppKit.h"
#include "appkit_test_support.hpp"
#include "drawing_test_support.hpp"
#include "fault/fault.h"
#include "objc/send.hpp"

namespace {

using ColorTest = LeakCheckedTest;
using drawing_test::Rgba;

// Values given to the colour factories or read back from a colour, in the order red, green, blue,
// alpha, which the brace lists in the test tables rely on.
struct Components {
  float red, green, blue, alpha;
};

// Sends the four getters one by one. The return type is given to each send as float, so the values
// arrive without a conversion that could hide a difference.
Components ComponentsOf(id color) {
  return {objc::send<float>(color, objc::sel<"redComponent">()),
          objc::send<float>(color, objc::sel<"greenComponent">()),
          objc::send<float>(color, objc::sel<"blueComponent">()),
          objc::send<float>(color, objc::sel<"alphaComponent">())};
}

id Calibrated(float r, float g, float b, float a) {
  return objc::send<id>(objc::cls<"NSColor">(),
                        objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(), r, g, b, a);
}
id Device(float r, float g, float b, float a) {
  return objc::send<id>(objc::cls<"NSColor">(), objc::sel<"colorWithDeviceRed:green:blue:alpha:">(),
                        r, g, b, a);
}
// Compares with EXPECT_EQ, not with a tolerance, so a colour has to give back the very float it
// was given: 0.1f must return as 0.1f. An expected NaN could never match, since NaN is unequal to
// itself.
void ExpectComponents(id color, const Components &expected) {
  const Components got = ComponentsOf(color);
  EXPECT_EQ(got.red, expected.red);
  EXPECT_EQ(got.green, expected.green);
  EXPECT_EQ(got.blue, expected.blue);
  EXPECT_EQ(got.alpha, expected.alpha);
}

// Sends -isEqual: to a, so a must be a real colour while b may be nil or an object of another
// class.
bool Equal(id a, id b) { return objc::send<BOOL>(a, objc::sel<"isEqual:">(), b) != NO; }

TEST_F(ColorTest, SharedColoursAreOneObjectEachWithTheirComponents) {
  struct Shared {
    SEL selector;
    Components expected;
  };
  const Shared cases[] = {
      {objc::sel<"whiteColor">(), {1, 1, 1, 1}},
      {objc::sel<"blackColor">(), {0, 0, 0, 1}},
      {objc::sel<"clearColor">(), {0, 0, 0, 0}},
  };
  for (const Shared &c : cases) {
    SCOPED_TRACE(sel_getName(c.selector));
    id color = objc::send<id>(objc::cls<"NSColor">(), c.selector);
    ASSERT_NE(color, nullptr);
    // A second send must return the same pointer, not merely an equal colour.
    EXPECT_EQ(objc::send<id>(objc::cls<"NSColor">(), c.selector), color);
    ExpectComponents(color, c.expected);
    EXPECT_EQ(appkit_test::TextOf(objc::send<id>(color, objc::sel<"colorSpaceName">())),
              "NSCalibratedWhiteColorSpace");
  }
}

TEST_F(ColorTest, FactoriesPinComponentsAndNameTheirSpace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Components given, expected;
  };
  // Each component is pinned to 0..1 on its own: -1 becomes 0, 2 and 1e30 become 1, and NaN
  // becomes 0. The first row lies inside the range and must pass through unchanged.
  const Case cases[] = {
      {{0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}},
      {{-1, 2, 0, 0.5f}, {0, 1, 0, 0.5f}},
      {{nan, 1, nan, nan}, {0, 1, 0, 0}},
      {{0.1f, 0.2f, 0.3f, 1e30f}, {0.1f, 0.2f, 0.3f, 1}},
  };
  for (const Case &c : cases) {
    // Both factories run over the same table, so pinning must not depend on the colour space; the
    // space name is what tells their results apart.
    for (bool device : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.given.red << " " << c.given.alpha << " " << device);
      const Components &g = c.given;
      id color = device ? Device(g.red, g.green, g.blue, g.alpha)
                        : Calibrated(g.red, g.green, g.blue, g.alpha);
      ExpectComponents(color, c.expected);
      EXPECT_EQ(appkit_test::TextOf(objc::send<id>(color, objc::sel<"colorSpaceName">())),
                device ? "NSDeviceRGBColorSpace" : "NSCalibratedRGBColorSpace");
    }
  }
}

TEST_F(ColorTest, EqualityNeedsTheSameSpaceAndComponents) {
  id color = Calibrated(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_TRUE(Equal(color, Calibrated(0.2f, 0.4f, 0.6f, 0.8f)));
  // Equal colours must hash alike, or sets and dictionaries would treat them as different keys.
  // The two objects come from separate factory calls.
  EXPECT_EQ(objc::send<unsigned>(color, objc::sel<"hash">()),
            objc::send<unsigned>(Calibrated(0.2f, 0.4f, 0.6f, 0.8f), objc::sel<"hash">()));
  // From here one thing differs at a time: the space, then alpha alone (0.8 against 0.7), then
  // nil, then an object that is no colour.
  EXPECT_FALSE(Equal(color, Device(0.2f, 0.4f, 0.6f, 0.8f)));
  EXPECT_FALSE(Equal(color, Calibrated(0.2f, 0.4f, 0.6f, 0.7f)));
  EXPECT_FALSE(Equal(color, nullptr));
  EXPECT_FALSE(Equal(color, appkit_test::DataOf({1, 2})));
  EXPECT_TRUE(Equal(Calibrated(1, 1, 1, 1), Calibrated(2, 1, 1, 1)));  // pinned alike
  EXPECT_FALSE(Equal(objc::send<id>(objc::cls<"NSColor">(), objc::sel<"whiteColor">()),
                     Calibrated(1, 1, 1, 1)));  // white space against RGB space
}

TEST_F(ColorTest, CopyIsTheColourItself) {
  id color = Calibrated(0.5f, 0.5f, 0.5f, 1);
  id copy = objc::send<id>(color, objc::sel<"copy">());
  EXPECT_EQ(copy, color);
  // -copy hands over a reference of its own even when it returns the receiver, so it has to be
  // balanced here.
  objc_release(copy);
}

TEST_F(ColorTest, AllocationFailureGivesNil) {
  // Armed right before the one factory call it is meant for and disarmed right after. EXPECT_EQ
  // carries on after a failure, so the disarm is reached either way; an ASSERT could leave the
  // fault armed for later tests.
  qvx_fault_arm("objc.alloc", 1, 0);
  EXPECT_EQ(Calibrated(1, 0, 0, 1), nullptr);
  qvx_fault_disarm_all();
}

#if QVX_APPKIT_COREGRAPHICS
TEST_F(ColorTest, SetMakesTheColourTheFillOfTheCurrentContextOnly) {
  drawing_test::SetFillColor(1, 0, 0, 1);  // no current context: nothing to set, no failure
  drawing_test::Canvas canvas(2, 1);
  id context = objc::send<id>(objc::cls<"NSGraphicsContext">(),
                              objc::sel<"graphicsContextWithGraphicsPort:flipped:">(),
                              static_cast<void *>(canvas.context()), BOOL{NO});
  // Saving before the context becomes current lets the restore below bring back the earlier state.
  // Without the pair, the thread would keep a current context whose canvas memory is gone after
  // the test.
  objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"saveGraphicsState">());
  objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"setCurrentContext:">(), context);
  NSRectFill(NSMakeRect(0, 0, 2, 1));  // a new context fills with opaque black
  objc::send<void>(Calibrated(0, 1, 0, 0.6f), objc::sel<"setFill">());
  // The translucent green goes over a pixel already filled with opaque black. The alpha expected
  // below is 153, not 255, so NSRectFill must replace the pixel; blending over black would have
  // kept it opaque.
  NSRectFill(NSMakeRect(1, 0, 1, 1));
  objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"restoreGraphicsState">());
  // Black, not red, shows that the colour set while no context was current did not carry over into
  // the new one.
  EXPECT_EQ(canvas.ArgbAt(0, 0), (Rgba{0, 0, 0, 255}));
  // 0.6 * 255 = 153 is the alpha, and full green multiplied by that alpha is 153 as well.
  EXPECT_EQ(canvas.ArgbAt(1, 0), (Rgba{0, 153, 0, 153}));  // premultiplied
}
#endif

}  // namespace
