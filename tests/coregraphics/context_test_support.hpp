// Shared by the Core Graphics tests: a fixture that checks every context and colour space a
// test made is gone, and an RGB space held for the fixture's length.
#pragma once

#include <gtest/gtest.h>

#include "CoreGraphics/ContextSurface.hpp"

class ContextTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(rgb, nullptr); }
  void TearDown() override {
    CGColorSpaceRelease(rgb);
    EXPECT_EQ(cg::live_contexts(), 0u) << "a context was not released";
    EXPECT_EQ(cg::live_color_spaces(), 0u) << "a colour space was not released";
  }

  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
};
