// The fixture of the picture bridge's tests. Besides what every plug-in test checks (host
// objects and pictures, Cocoa objects), each test ends with no QuickDraw world, Core Graphics
// context or colour space left over, the current NSGraphicsContext the one it found, and no
// saved graphics state left on the stack. Fault sites are disarmed and hosts give masks again.
#pragma once

#include "CoreGraphics/ContextSurface.hpp"
#include "QuickDraw/WorldPixels.hpp"
#include "fault/fault.h"
#include "host/pictures.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {

inline id CurrentGraphicsContext() {
  return objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">());
}

// Restores the graphics state saved last, if there is one: true when there was.
inline bool PopSavedGraphicsState() {
  try {
    objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"restoreGraphicsState">());
  } catch (const objc::Exception &) {
    return false;
  }
  return true;
}

class PictureBridgeTest : public PluginTest {
 protected:
  void TearDown() override {
    qvx_fault_disarm_all();
    host::refuse_picture_masks(false);
    EXPECT_EQ(qd::live_gworlds(), worlds_) << "graphics worlds left";
    EXPECT_EQ(cg::live_contexts(), contexts_) << "bitmap contexts left";
    EXPECT_EQ(cg::live_color_spaces(), spaces_) << "colour spaces left";
    EXPECT_EQ(CurrentGraphicsContext(), current_) << "the current graphics context was replaced";
    EXPECT_FALSE(PopSavedGraphicsState()) << "a saved graphics state was left";
    PluginTest::TearDown();
  }

 private:
  std::size_t worlds_ = qd::live_gworlds();
  std::size_t contexts_ = cg::live_contexts();
  std::size_t spaces_ = cg::live_color_spaces();
  id current_ = CurrentGraphicsContext();
};

}  // namespace qvxtest
