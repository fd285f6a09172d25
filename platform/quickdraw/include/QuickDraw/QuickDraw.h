/* QuickDraw's offscreen graphics worlds, as programs of the 32-bit platform use them: a world
 * is a rectangle of pixels of one depth with a pixel map that describes them (base address,
 * row bytes, depth). Host pictures live in worlds, and Core Graphics bitmap contexts are laid
 * over a world's pixels to draw into it.
 *
 * Depths: 32 (memory A, R, G, B per pixel, alpha first; host pictures leave the alpha byte
 * unused), 16 (one big-endian 16-bit word per pixel, x-R-G-B with 1, 5, 5 and 5 bits) and
 * 8 (one byte of grey per pixel, 0 black, 255 white). Depth 0 asks for the deepest screen's
 * depth, which is 32. Rows run top down; each is padded past width × bytes per pixel (to a
 * multiple of 16 bytes, with at least 16 bytes to spare), so code must step rows by the
 * pixel map's row bytes. New pixels are all zero.
 *
 * Every world and pixel map handle is looked up in the table of live worlds first: a pointer
 * this library did not hand out (or has disposed of) makes the calls answer nil, 0 or false,
 * or do nothing. The colour table, device and flags of NewGWorld are accepted and ignored.
 * Pixel maps stay where they are: LockPixels only counts, and the base address is valid
 * whether or not the pixels are locked. All calls are thread-safe.
 *
 * Fault sites: "qd.gworld" (NewGWorld answers memFullErr), "qd.lockpixels" (LockPixels
 * answers false). */
#ifndef QVX_QUICKDRAW_H
#define QVX_QUICKDRAW_H

#include "MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Rect {
  short top;
  short left;
  short bottom;
  short right;
} Rect;

typedef short QDErr;
enum {
  cDepthErr = -157 /* NewGWorld: a depth the worlds do not come in */
};

/* Pixel formats, as pixel maps name them. */
enum {
  k8IndexedGrayPixelFormat = 0x00000028,
  k16BE555PixelFormat = 0x00000010,
  k32ARGBPixelFormat = 0x00000020
};

/* The row bytes word of a pixel map carries flags in its top bits (kPixMapFlag marks a pixel
 * map rather than a 1-bit bitmap); GetPixRowBytes answers the row bytes without them. */
enum { kPixMapFlag = 0x80000000u, kPixMapRowBytesFlags = 0xC0000000u };

typedef struct PixMap {
  Ptr baseAddr;    /* first byte of the top row */
  UInt32 rowBytes; /* row bytes, flags in the top two bits */
  Rect bounds;     /* the world's bounds */
  short pixelSize; /* bits per pixel: 8, 16 or 32 */
  short cmpCount;  /* colour components: 1 (grey) or 3 */
  short cmpSize;   /* bits per component: 8 or 5 */
  OSType pixelFormat;
} PixMap;
typedef PixMap *PixMapPtr;
typedef PixMapPtr *PixMapHandle;

typedef struct OpaqueGrafPtr *CGrafPtr;
typedef CGrafPtr GWorldPtr;
typedef struct ColorTable **CTabHandle;
typedef struct GDevice **GDHandle;
typedef unsigned long GWorldFlags;

/* A new world of pixelDepth (0, 8, 16 or 32) over bounds into *offscreenGWorld. Errors, with
 * *offscreenGWorld set to nil: paramErr for a nil argument or a rectangle with no area
 * (bottom <= top or right <= left); cDepthErr for another depth; memFullErr when the pixels
 * cannot be had (more than the pixel limit of the imaging library, or fault "qd.gworld"). */
QDErr NewGWorld(GWorldPtr *offscreenGWorld, short pixelDepth, const Rect *boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
/* Frees the world and its pixels; the world and its pixel map handle are dead afterwards. */
void DisposeGWorld(GWorldPtr offscreenGWorld);
/* The world's pixel map, or nil. */
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
/* The port's bounds into *rect, answering rect; for a port that is not a live world, *rect is
 * emptied (all zero) and the answer is nil. */
Rect *GetPortBounds(CGrafPtr port, Rect *rect);

/* Bits per pixel, or 0. */
short GetPixDepth(PixMapHandle pm);
/* True when the pixels may be used: always, for a live pixel map, unless fault
 * "qd.lockpixels" hits. Each true answer is to be paired with one UnlockPixels. */
Boolean LockPixels(PixMapHandle pm);
/* Undoes one LockPixels; does nothing for pixels that are not locked. */
void UnlockPixels(PixMapHandle pm);
/* Bytes from one row to the next, without the flag bits; 0 for a handle that is not live. */
long GetPixRowBytes(PixMapHandle pm);
/* The first byte of the top row, or nil. */
Ptr GetPixBaseAddr(PixMapHandle pm);

#ifdef __cplusplus
}
#endif
#endif
