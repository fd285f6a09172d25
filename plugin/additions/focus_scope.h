// Drawing into an image between lockFocus and unlockFocus. A message that raises while the
// focus is locked does not leave it locked: the image is unlocked before the exception passes
// on to the sender.
#pragma once

#include "objc/runtime.h"
#include "objc/send.hpp"

template <class Draw>
void DrawWithFocus(id image, Draw &&draw) {
  objc::send<void>(image, objc::sel<"lockFocus">());
  try {
    draw();
  } catch (...) {
    objc::send<void>(image, objc::sel<"unlockFocus">());
    throw;
  }
  objc::send<void>(image, objc::sel<"unlockFocus">());
}
