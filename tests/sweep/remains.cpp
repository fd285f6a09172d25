/*
 * Reads the live counts of the host, Cocoa, QuickDraw, Core Graphics and icon layers into one
 * value, so that two such values, taken before and after some work, compare equal when the totals
 * match.
 */
#include "remains.hpp"

#include <sstream>

#include "CoreGraphics/ContextSurface.hpp"
#include "CoreServices/IconSources.hpp"
#include "QuickDraw/WorldPixels.hpp"
#include "host/folder_items.hpp"
#include "host/pictures.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"

namespace sweep {

Remains RemainsNow() {
  Remains r;
  r.alive = qvxtest::AliveNow();
  r.worlds = qd::live_gworlds();
  r.contexts = cg::live_contexts();
  r.color_spaces = cg::live_color_spaces();
  r.icon_refs = cs::live_icon_refs();
  r.pictures = host::live_pictures();
  r.folder_items = host::live_folder_items();
  r.pool_depth = objc::pool_depth();
  // Only whether a context is current is kept, so one context replaced by another still compares
  // equal.
  r.focused =
      objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">()) != nullptr;
  return r;
}

// A field added to Remains joins the defaulted comparison by itself but must be added here by
// hand, or two unequal values could read the same.
std::string Remains::describe() const {
  std::ostringstream out;
  out << alive.describe() << "; worlds " << worlds << ", contexts " << contexts
      << ", colour spaces " << color_spaces << ", icon refs " << icon_refs << ", pictures "
      << pictures << ", folder items " << folder_items << ", pools " << pool_depth
      << (focused ? ", focused" : ", no focus");
  return out.str();
}

}  // namespace sweep
