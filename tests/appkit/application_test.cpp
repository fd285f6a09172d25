// The application object and AppKit's string constants.
#include <gtest/gtest.h>

#include <string>

#include "AppKit/AppKit.h"
#include "objc/debug.hpp"
#include "objc/send.hpp"

namespace {

std::string TextOf(NSString *string) {
  const char *text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
  // The fallback appears when CoreFoundation offers no direct UTF-8 pointer. It matches none of
  // the expected names, so the comparison fails with a readable text.
  return text != nullptr ? text : "<nil>";
}

TEST(ApplicationTest, LoadSucceedsAndIsRemembered) {
  EXPECT_EQ(NSApplicationLoad(), YES);
  EXPECT_TRUE(appkit::ApplicationLoaded());
  EXPECT_EQ(NSApplicationLoad(), YES) << "loading again is harmless";
}

TEST(ApplicationTest, SharedApplicationIsOnePerProcess) {
  id first = objc::send<id>(objc::cls<"NSApplication">(), objc::sel<"sharedApplication">());
  ASSERT_NE(first, nullptr);
  // Counted after the first request, which may itself create the application object and whatever
  // it needs; from here on the total must stay level.
  std::size_t live = objc::live_total();
  id second = objc::send<id>(objc::cls<"NSApplication">(), objc::sel<"sharedApplication">());
  EXPECT_EQ(second, first);
  EXPECT_EQ(NSApp, first);
  EXPECT_EQ(object_getClass(first), objc::cls<"NSApplication">());
  EXPECT_EQ(objc::live_total(), live) << "asking again makes nothing";
}

// Compares the characters, not the pointers, because the constants' contents matter to anyone who
// stores or looks up these names as text.
TEST(AppKitConstantsTest, PropertyAndColourSpaceNamesAreTheirOwnText) {
  EXPECT_EQ(TextOf(NSImageCompressionFactor), "NSImageCompressionFactor");
  EXPECT_EQ(TextOf(NSImageDitherTransparency), "NSImageDitherTransparency");
  EXPECT_EQ(TextOf(NSCalibratedRGBColorSpace), "NSCalibratedRGBColorSpace");
}

}  // namespace
