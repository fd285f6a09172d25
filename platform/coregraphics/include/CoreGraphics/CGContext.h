/* Graphics contexts and the few drawing calls this system needs of them: a fill colour,
 * filling and clearing rectangles. Drawing happens at once (there is nothing to flush) and
 * ignores any transformation: a context's coordinates are its pixels, origin at the bottom
 * left, y upwards (see CGBitmapContext.h for how that lies over memory).
 *
 * Every call looks the context up in the table of live contexts first: nil does nothing, and
 * a context this library did not hand out (or has destroyed) is ignored with a one-line
 * warning on standard error, as the platform logs an invalid context. */
#ifndef QVX_CG_CONTEXT_H
#define QVX_CG_CONTEXT_H

#include "CoreGraphics/CGGeometry.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGContext *CGContextRef;

/* Add and drop one reference; the last release frees the context (not caller memory it was
 * drawing into). Retain answers the context, or nil when it is not a live context. */
CGContextRef CGContextRetain(CGContextRef c);
void CGContextRelease(CGContextRef c);

/* The colour later fills use, components 0 to 1 (clamped), not premultiplied; opaque black
 * until set. */
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
/* Paints the rectangle with the fill colour over what is there (source over). A rectangle of
 * negative width or height is taken as its mirror; edges with fractions cover partly. */
void CGContextFillRect(CGContextRef c, CGRect rect);
/* Makes the rectangle transparent: every byte of its pixels zero. */
void CGContextClearRect(CGContextRef c, CGRect rect);
/* Nothing to do: drawing has reached the pixels when each call returns. */
void CGContextFlush(CGContextRef c);

#ifdef __cplusplus
}
#endif
#endif
