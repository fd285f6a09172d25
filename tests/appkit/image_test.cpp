// NSImage's first slice: allocation, the size it is made with and given, no representations,
// and images counted live by the runtime until released.
#include <cmath>
#include <limits>

#include "AppKit/AppKit.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"
#include "objc/send.hpp"

namespace {

using ImageTest = LeakCheckedTest;

std::size_t LiveImages() { return objc::live_count(objc::cls<"NSImage">()); }
id Alloc() { return objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">()); }
NSSize SizeOf(id image) { return objc::send<NSSize>(image, objc::sel<"size">()); }

bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST_F(ImageTest, InitWithSizeKeepsTheFloatsExactly) {
  const NSSize sizes[] = {
      NSMakeSize(640.5f, 480.25f),
      NSMakeSize(66.6666718f, 100),
      NSMakeSize(0, 0),
      NSMakeSize(-10, -0.5f),  // accepted as given
      NSMakeSize(1e30f, std::numeric_limits<float>::denorm_min()),
      NSMakeSize(std::numeric_limits<float>::quiet_NaN(), 1),
  };
  std::size_t live = LiveImages();
  for (const NSSize &size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), size);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(LiveImages(), live + 1);
    NSSize back = SizeOf(image);
    EXPECT_TRUE(SameFloat(back.width, size.width));
    EXPECT_TRUE(SameFloat(back.height, size.height));
    objc_release(image);
    EXPECT_EQ(LiveImages(), live);
  }
}

TEST_F(ImageTest, InitMakesAnEmptyImageOfNoSize) {
  id image = objc::send<id>(Alloc(), objc::sel<"init">());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSZeroSize));
  id representations = objc::send<id>(image, objc::sel<"representations">());
  ASSERT_NE(representations, nullptr);
  EXPECT_EQ(objc::send<unsigned>(representations, objc::sel<"count">()), 0u);
  objc_release(image);
}

TEST_F(ImageTest, SetSizeReplacesTheSize) {
  id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), NSMakeSize(1, 2));
  objc::send<void>(image, objc::sel<"setSize:">(), NSMakeSize(300.125f, 200.5f));
  EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSMakeSize(300.125f, 200.5f)));
  objc_release(image);
}

TEST_F(ImageTest, AllocationFaultsGiveNilAndNilAnswersZeroSize) {
  for (const char *site : {"appkit.image.alloc", "objc.alloc"}) {
    SCOPED_TRACE(site);
    std::size_t live = LiveImages();
    qvx_fault_arm(site, 1, 0);
    id image = objc::send<id>(Alloc(), objc::sel<"initWithSize:">(), NSMakeSize(5, 5));
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(NSEqualSizes(SizeOf(image), NSZeroSize));
    EXPECT_EQ(LiveImages(), live);
    qvx_fault_disarm_all();
  }
}

}  // namespace
