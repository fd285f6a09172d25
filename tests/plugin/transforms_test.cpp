// Scaled, faded and flipped copies as new NSImageQVX objects.
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "family/instance.h"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// These strings are host-side method signatures, parameter names and result type included; each
// call passes one to the host together with its arguments.
constexpr const char *kScale2 =
    "imageByScalingToSize(width as double, height as double) as NSImageQVX";
constexpr const char *kScale3 =
    "imageByScalingToSize(width as double, height as double, fraction as double) as NSImageQVX";
constexpr const char *kScale5 =
    "imageByScalingToSize(width as double, height as double, fraction as double, flip as "
    "boolean, proportionally as boolean) as NSImageQVX";
constexpr const char *kFade = "imageByFadingToFraction(fraction as double) as NSImageQVX";

using Transforms = PluginTest;

// Asking for the size the image already has (64 by 32) must still give a fresh wrapper around a
// fresh NSImage, and a repeated call must not hand back the earlier result. The final count of 1
// shows that the test's own handle is the sole reference to the wrapper.
TEST_F(Transforms, EachCallMakesANewObjectWithANewImage) {
  host::Object image = ImageOfSize(64, 32);
  host::Object same = host().call<host::Object>(image, kScale2, 64.0, 32.0);
  ASSERT_TRUE(same);
  EXPECT_NE(same.get(), image.get());
  EXPECT_NE(HeldObject(same.get()), HeldObject(image.get()));
  host::Object again = host().call<host::Object>(image, kScale2, 64.0, 32.0);
  EXPECT_NE(again.get(), same.get());
  EXPECT_NE(HeldObject(again.get()), HeldObject(same.get()));
  EXPECT_EQ(same.references(), 1);
}

TEST_F(Transforms, ArgumentsAreNarrowedAndPassedUnchecked) {
  host::Object image = ImageOfSize(200, 100);
  host::Object wide = host().call<host::Object>(image, kScale5, 100.1, 37.0, 1.0, false, false);
  // The host passes a double, yet the size compares equal to 100.1f, which the double 100.1 does
  // not; so the value became a float on the way.
  EXPECT_EQ(HeldSize(wide).width, 100.1f);
  // With the last flag true the width decides and the asked height is ignored: 200 by 100 scaled
  // to a width of 100 gives 50, not 10. With it false, the next call keeps the 10.
  host::Object fitted = host().call<host::Object>(image, kScale5, 100.0, 10.0, 1.0, false, true);
  EXPECT_EQ(HeldSize(fitted).height, 50.0f);
  host::Object exact = host().call<host::Object>(image, kScale5, 100.0, 10.0, 1.0, false, false);
  EXPECT_EQ(HeldSize(exact).height, 10.0f);
  for (bool flip : {false, true}) {
    host::Object flipped = host().call<host::Object>(image, kScale5, 200.0, 100.0, 1.0, flip, true);
    EXPECT_EQ(objc::send<BOOL>(HeldObject(flipped.get()), objc::sel<"isFlipped">()), BOOL(flip));
  }
  // The form without flags scales proportionally too, so the asked height of 10 again becomes 50.
  host::Object three = host().call<host::Object>(image, kScale3, 100.0, 10.0, 0.5);
  EXPECT_EQ(HeldSize(three).height, 50.0f);
  // Fractions outside 0 to 1 are neither refused nor answered with nil, and the copy keeps the
  // source's width.
  for (double fraction : {0.5, 2.0, -1.0}) {
    host::Object faded = host().call<host::Object>(image, kFade, fraction);
    ASSERT_TRUE(faded) << fraction;
    EXPECT_EQ(HeldSize(faded).width, 200.0f);
  }
}

// Nil is the whole answer here: no exception may be left pending in the host after the four calls.
TEST_F(Transforms, AnEmptyObjectGivesNil) {
  host::Object empty = host().make("NSImageQVX");
  EXPECT_FALSE(host().call<host::Object>(empty, kScale2, 10.0, 10.0));
  EXPECT_FALSE(host().call<host::Object>(empty, kScale3, 10.0, 10.0, 1.0));
  EXPECT_FALSE(host().call<host::Object>(empty, kScale5, 10.0, 10.0, 1.0, true, true));
  EXPECT_FALSE(host().call<host::Object>(empty, kFade, 0.5));
  EXPECT_FALSE(host().take_exception().has_value());
}

}  // namespace
}  // namespace qvxtest
