// The fixture of the picture tests: the host's entries as a bundle gets them, every entry
// served and masks given before each test, and after it every picture, graphics object,
// world and context gone.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "QuickDraw/WorldPixels.hpp"
#include "host/host.hpp"
#include "host/pictures.hpp"
#include "host/resolver.hpp"

namespace host {
// Failures show pixel words row by row.
inline void PrintTo(const PictureRows &rows, std::ostream *out) {
  *out << rows.width << " x " << rows.height << ":";
  for (std::size_t i = 0; i < rows.pixels.size(); ++i) {
    *out << (i % std::size_t(rows.width ? rows.width : 1) == 0 ? "\n  " : " ") << std::hex
         << rows.pixels[i] << std::dec;
  }
}
}  // namespace host

class PictureTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class F>
  static F entry(const char *name) {
    return reinterpret_cast<F>(host::resolve_entry(name));
  }

  // A picture of `rows` with the options, owned by the test.
  static host::Picture picture_of(const host::PictureRows &rows, host::PictureKind kind,
                                  int32_t depth = 32, bool size_properties = true) {
    return host::make_picture(rows, host::PictureOptions{kind, depth, size_properties});
  }
  // Its pixels; fails the test when there are none.
  static host::PictureRows rows_of(REALpicture picture);

  host::Host &host = host::Host::instance();
  newPictureProc new_picture = entry<newPictureProc>("newPicture");
  pluginPictureGraphicsGetterProc graphics_of =
      entry<pluginPictureGraphicsGetterProc>("pluginPictureGraphicsGetter");
  REALGetPictureMaskProc mask_of = entry<REALGetPictureMaskProc>("REALGetPictureMask");
  lockPictureDescriptionProc lock_description =
      entry<lockPictureDescriptionProc>("lockPictureDescription");
  unlockPictureDescriptionProc unlock_description =
      entry<unlockPictureDescriptionProc>("unlockPictureDescription");
  REALBuildPictureFromGWorldProc picture_from_world =
      entry<REALBuildPictureFromGWorldProc>("REALBuildPictureFromGWorld");
  REALLockObjectProc lock_object = entry<REALLockObjectProc>("REALLockObject");
  REALUnlockObjectProc unlock_object = entry<REALUnlockObjectProc>("REALUnlockObject");
  REALGetPropValueIntProc get_int = entry<REALGetPropValueIntProc>("REALGetPropValueInt");
  REALLoadObjectMethodProc load_method = entry<REALLoadObjectMethodProc>("REALLoadObjectMethod");
};

// Pixel words, 0xAARRGGBB.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
constexpr const char *kDrawPicture =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
    "sx as Integer, sy as Integer, sw as Integer, sh as Integer )";

// A world of the test's, disposed of when the case ends unless a picture took it over.
class TestWorld {
 public:
  TestWorld(short depth, short width, short height);
  ~TestWorld() { DisposeGWorld(world_); }
  TestWorld(const TestWorld &) = delete;
  TestWorld &operator=(const TestWorld &) = delete;
  GWorldPtr get() const { return world_; }
  GWorldPtr give_away() { return std::exchange(world_, nullptr); }
  unsigned char *pixel(int x, int y) const;

 private:
  GWorldPtr world_ = nullptr;
};
