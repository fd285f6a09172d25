/* Cocoa geometry in single precision, as on the 32-bit platform: NSPoint, NSSize and NSRect,
 * their constructors, zero values and comparisons. In C++ they have type encodings
 * ("{_NSSize=ff}", "{_NSPoint=ff}", "{_NSRect={_NSPoint=ff}{_NSSize=ff}}") so that they pass
 * and return by value through typed sends. */
#ifndef QVX_FOUNDATION_NSGEOMETRY_H
#define QVX_FOUNDATION_NSGEOMETRY_H

#include "Foundation/NSObjCRuntime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _NSPoint {
  float x;
  float y;
} NSPoint;

typedef struct _NSSize {
  float width;
  float height;
} NSSize;

typedef struct _NSRect {
  NSPoint origin;
  NSSize size;
} NSRect;

extern const NSPoint NSZeroPoint;
extern const NSSize NSZeroSize;
extern const NSRect NSZeroRect;

static inline NSPoint NSMakePoint(float x, float y) {
  NSPoint p;
  p.x = x;
  p.y = y;
  return p;
}

static inline NSSize NSMakeSize(float w, float h) {
  NSSize s;
  s.width = w;
  s.height = h;
  return s;
}

static inline NSRect NSMakeRect(float x, float y, float w, float h) {
  NSRect r;
  r.origin = NSMakePoint(x, y);
  r.size = NSMakeSize(w, h);
  return r;
}

/* Exact comparisons of the floats (so NaN never equals itself, and 0 equals -0). */
BOOL NSEqualPoints(NSPoint aPoint, NSPoint bPoint);
BOOL NSEqualSizes(NSSize aSize, NSSize bSize);
BOOL NSEqualRects(NSRect aRect, NSRect bRect);

#ifdef __cplusplus
}

#include "objc/send.hpp"

namespace objc {
QVX_OBJC_ENCODING(NSPoint, "{_NSPoint=ff}");
QVX_OBJC_ENCODING(NSSize, "{_NSSize=ff}");
QVX_OBJC_ENCODING(NSRect, "{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
}  // namespace objc
#endif

#endif
