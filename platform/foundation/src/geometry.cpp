/*
 * Compares points, sizes and rectangles field by field with ==, so no tolerance is applied, and
 * defines the all-zero value of each.
 */
#include "Foundation/NSGeometry.h"

extern "C" {

const NSPoint NSZeroPoint = {0, 0};
const NSSize NSZeroSize = {0, 0};
const NSRect NSZeroRect = {{0, 0}, {0, 0}};

BOOL NSEqualPoints(NSPoint a, NSPoint b) { return a.x == b.x && a.y == b.y ? YES : NO; }

BOOL NSEqualSizes(NSSize a, NSSize b) {
  return a.width == b.width && a.height == b.height ? YES : NO;
}

BOOL NSEqualRects(NSRect a, NSRect b) {
  return NSEqualPoints(a.origin, b.origin) && NSEqualSizes(a.size, b.size) ? YES : NO;
}
}
