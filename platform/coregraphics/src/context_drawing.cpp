// Filling and clearing rectangles. The context's coordinates have their origin at the bottom
// left; imaging draws top down, so each rectangle is turned over first.
#include "live_objects.hpp"

namespace {

// The context's pixels and fill colour, copied out so that drawing runs without the lock.
bool drawing_state(CGContextRef c, const char *call, imaging::Surface &surface,
                   imaging::Color &fill) {
  if (c == nullptr) return false;
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  CGContext *live = cg::detail::context_locked(c);
  if (live == nullptr) {
    cg::detail::warn_invalid(call, "context", c);
    return false;
  }
  surface = live->surface;
  fill = live->fill;
  return true;
}

// The rectangle in the top-down pixel space of a surface `height` rows high, with a negative
// width or height taken as its mirror.
imaging::FloatRect top_down(CGRect rect, std::int32_t height) {
  double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  return imaging::FloatRect{x, height - (y + h), w, h};
}

void paint(CGContextRef c, const char *call, CGRect rect, int operation) {
  imaging::Surface surface;
  imaging::Color fill;
  if (!drawing_state(c, call, surface, fill)) return;
  imaging::FloatRect area = top_down(rect, surface.height);
  if (area.width == 0 || area.height == 0) return;
  imaging::fill_rect(surface, area, fill, operation);
}

}  // namespace

extern "C" void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                         CGFloat alpha) {
  if (c == nullptr) return;
  std::lock_guard<std::mutex> hold(cg::detail::objects_mutex());
  CGContext *live = cg::detail::context_locked(c);
  if (live == nullptr) return cg::detail::warn_invalid("CGContextSetRGBFillColor", "context", c);
  live->fill = imaging::Color{red, green, blue, alpha};
}

extern "C" void CGContextFillRect(CGContextRef c, CGRect rect) {
  paint(c, "CGContextFillRect", rect, imaging::composite::SourceOver);
}

extern "C" void CGContextClearRect(CGContextRef c, CGRect rect) {
  paint(c, "CGContextClearRect", rect, imaging::composite::Clear);
}

extern "C" void CGContextFlush(CGContextRef c) {
  imaging::Surface surface;
  imaging::Color fill;
  drawing_state(c, "CGContextFlush", surface, fill);
}
