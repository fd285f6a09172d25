// What the drawing files share about graphics contexts: the pixels a context draws into, the
// state drawing reads from it, the current context of the calling thread, and rectangles turned
// from a context's coordinates into its pixels.
#pragma once

#include <functional>
#include <memory>

#include "Foundation/Foundation.h"
#include "imaging/raster.hpp"

namespace appkit {

// The state that +saveGraphicsState and -saveGraphicsState keep.
struct GraphicsState {
  imaging::Color fill{0, 0, 0, 1};
  unsigned interpolation = imaging::interpolation::Default;
};

struct DrawTarget {
  imaging::Surface surface;  // empty: the context draws nothing
  double height = 0;         // of the coordinate space, for unflipped y: height − (y + h)
  bool flipped = false;
};

// A new context (+1) over `target`; `port` is what -graphicsPort answers (held, with its
// deleter, as long as the context lives; may be empty) and `flush` runs on -flushGraphics (may
// be empty). Nil when memory runs out (fault site "appkit.context.alloc").
id NewGraphicsContext(const DrawTarget &target, std::shared_ptr<void> port,
                      std::function<void()> flush);

Class GraphicsContextClass();
// False for nil and for a context that no factory made (allocated and initialised directly),
// which has no target and draws nothing.
bool ContextDraws(id context);

// The calling thread's current context, or nil; its target and state (nil without one).
id CurrentContext();
const DrawTarget *CurrentTarget();
GraphicsState *CurrentState();

// The context's target and state; the context must be one that ContextDraws.
const DrawTarget &TargetOf(id context);
GraphicsState &StateOf(id context);
void FlushContext(id context);

// The class messages, for C++ callers (lockFocus, unlockFocus).
void SetCurrentContext(id context);
void SaveGraphicsState();
void RestoreGraphicsState();

// `rect` in the target's coordinates as a rectangle of its pixels (top-left origin).
imaging::FloatRect PixelRect(const DrawTarget &target, const NSRect &rect);

}  // namespace appkit
