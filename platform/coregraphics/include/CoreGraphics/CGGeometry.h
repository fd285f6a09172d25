/* Core Graphics geometry of the 32-bit platform: CGFloat is a single-precision float, and
 * points, sizes and rectangles are made of it. */
#ifndef QVX_CG_GEOMETRY_H
#define QVX_CG_GEOMETRY_H

#ifdef __cplusplus
extern "C" {
#endif

typedef float CGFloat;

typedef struct CGPoint {
  CGFloat x;
  CGFloat y;
} CGPoint;

typedef struct CGSize {
  CGFloat width;
  CGFloat height;
} CGSize;

typedef struct CGRect {
  CGPoint origin;
  CGSize size;
} CGRect;

static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  CGRect rect;
  rect.origin.x = x;
  rect.origin.y = y;
  rect.size.width = width;
  rect.size.height = height;
  return rect;
}

#ifdef __cplusplus
}
#endif
#endif
