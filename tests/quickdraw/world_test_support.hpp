// Shared by the QuickDraw tests: a fixture that checks every world a test made is disposed
// of, and a world owned by the test for the length of one case.
#pragma once

#include <gtest/gtest.h>

#include "QuickDraw/WorldPixels.hpp"

class WorldTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(qd::live_gworlds(), 0u) << "a world was not disposed of"; }
};

// A world disposed of when the case ends.
class OwnedWorld {
 public:
  OwnedWorld(short depth, Rect bounds) {
    error_ = NewGWorld(&world_, depth, &bounds, nullptr, nullptr, 0);
  }
  ~OwnedWorld() { DisposeGWorld(world_); }
  OwnedWorld(const OwnedWorld &) = delete;
  OwnedWorld &operator=(const OwnedWorld &) = delete;

  QDErr error() const { return error_; }
  GWorldPtr get() const { return world_; }
  PixMapHandle pixmap() const { return GetGWorldPixMap(world_); }
  unsigned char *row(int y) const {
    return reinterpret_cast<unsigned char *>(GetPixBaseAddr(pixmap())) +
           y * GetPixRowBytes(pixmap());
  }

 private:
  GWorldPtr world_ = nullptr;
  QDErr error_ = noErr;
};
