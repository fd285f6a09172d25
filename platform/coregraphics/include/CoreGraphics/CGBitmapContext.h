/* Bitmap contexts: a context drawing into memory, 8 bits per component, 32 bits per pixel,
 * colour premultiplied by alpha and alpha first. Supported bitmap infos:
 *   kCGImageAlphaPremultipliedFirst (2), default or 32-bit big-endian byte order: memory
 *     A, R, G, B per pixel, the layout of QuickDraw's depth-32 worlds;
 *   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little: memory B, G, R, A (one
 *     host-order word 0xAARRGGBB on this little-endian machine).
 * Everything else (other alpha placements, 16-bit or float components) gives nil.
 *
 * Coordinates: the origin is at the bottom left of the image and y grows upwards, while the
 * first row in memory is the top of the image. So the rectangle (0, 0, w, 1) is the last row
 * in memory, and code drawing through a top-down view of the pixels (cg::surface_of) turns y
 * into height − (y + h).
 *
 * Memory: `data` is the caller's, used in place for as long as the context lives, at least
 * height × bytesPerRow bytes, 4-byte aligned; bytesPerRow 0 means width × 4. With nil data
 * the context allocates its own zeroed memory (bytesPerRow 0 again means width × 4), freed
 * with the context.
 *
 * Fault site: "cg.context" (CGBitmapContextCreate answers nil). */
#ifndef QVX_CG_BITMAPCONTEXT_H
#define QVX_CG_BITMAPCONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CGBitmapInfo;
/* One enumeration, so that an alpha placement and a byte order combine with | without a
 * mixed-enumeration warning. */
enum {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGImageAlphaOnly = 7,

  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapFloatComponents = 1 << 8,
  kCGBitmapByteOrderMask = 0x7000,
  kCGBitmapByteOrderDefault = 0 << 12,
  kCGBitmapByteOrder16Little = 1 << 12,
  kCGBitmapByteOrder32Little = 2 << 12,
  kCGBitmapByteOrder16Big = 3 << 12,
  kCGBitmapByteOrder32Big = 4 << 12
};

/* A new context with one reference, or nil for: a width or height of 0 or beyond the pixel
 * limit, bitsPerComponent other than 8, bytesPerRow below width × 4 or not a multiple of 4,
 * data not 4-byte aligned, a nil or dead colour space, an unsupported bitmap info, or memory
 * that cannot be had. The context keeps a reference to the space. */
CGContextRef CGBitmapContextCreate(void *data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo);

/* What the context was made with (its own memory for nil data); nil or 0 for a context that
 * is not a live bitmap context. */
void *CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c);

#ifdef __cplusplus
}
#endif
#endif
