// Scopes over Cocoa state that a message raising midway must not leave changed: the focus
// locked on an image, the graphics state saved. Each begins its step when made and ends it when
// the scope goes, on the normal path and when the body raises alike, so the exception paths
// are the normal ones. On the normal path an exception from the end step passes on to the
// sender; while the body's exception is passing, one from the end step is dropped and the
// body's goes on.
#pragma once

#include <exception>
#include <utility>

#include "objc/runtime.h"
#include "objc/send.hpp"

template <class End>
class [[nodiscard]] ScopeEnd {
 public:
  explicit ScopeEnd(End end) : end_(std::move(end)), raising_(std::uncaught_exceptions()) {}
  ScopeEnd(const ScopeEnd &) = delete;
  ScopeEnd &operator=(const ScopeEnd &) = delete;
  ~ScopeEnd() noexcept(false) {
    if (std::uncaught_exceptions() == raising_) {
      end_();
      return;
    }
    try {
      end_();
    } catch (...) {
    }
  }

 private:
  End end_;
  int raising_;
};

// lockFocus now, unlockFocus when the scope goes.
inline auto LockedFocus(id image) {
  objc::send<void>(image, objc::sel<"lockFocus">());
  return ScopeEnd([image] { objc::send<void>(image, objc::sel<"unlockFocus">()); });
}

// saveGraphicsState to NSGraphicsContext now, restoreGraphicsState when the scope goes.
inline auto SavedGraphicsState() {
  objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"saveGraphicsState">());
  return ScopeEnd([] {
    objc::send<void>(objc::cls<"NSGraphicsContext">(), objc::sel<"restoreGraphicsState">());
  });
}

// Draws into image between lockFocus and unlockFocus.
template <class Draw>
void DrawWithFocus(id image, Draw &&draw) {
  auto focus = LockedFocus(image);
  std::forward<Draw>(draw)();
}
