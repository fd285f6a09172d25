/* Drawing into and with NSImage: lockFocus, the drawing messages and copies.
 *
 *   -lockFocus  -unlockFocus      "v8@0:4"
 *   -drawInRect:fromRect:operation:fraction:
 *                                 "v48@0:4{_NSRect={_NSPoint=ff}{_NSSize=ff}}8{_NSRect=
 *                                 {_NSPoint=ff}{_NSSize=ff}}24i40f44" (one string, no break)
 *   -drawAtPoint:fromRect:operation:fraction:
 *                                 "v40@0:4{_NSPoint=ff}8{_NSRect={_NSPoint=ff}{_NSSize=ff}}16
 *                                 i32f36" (one string)
 *   -compositeToPoint:operation:  "v20@0:4{_NSPoint=ff}8i16"
 *   -copy -copyWithZone:          "@12@0:4^v8"  a new image (+1): the size, the attributes
 *                                 (flipping, background colour, flags), the representations
 *                                 retained, except the lockFocus cache, which is copied
 *
 * lockFocus. The first lockFocus gives the image a cached representation (NSCachedImageRep, an
 * NSImageRep subclass, not a bitmap representation) of its size, one pixel a point rounded up,
 * which starts with what the image showed; it is made again when the size has changed. lockFocus
 * then saves the graphics state and makes a context over the cache current (flipped when the
 * image is flipped, interpolation Default, fill colour black); unlockFocus restores the state.
 * Each unlockFocus must match the latest lockFocus of the thread, else it raises
 * NSInternalInconsistencyException. An image whose size is zero, negative, infinite, NaN or too
 * large for the pixel limits gets no cache: lockFocus and unlockFocus still balance, and what is
 * drawn in between goes nowhere.
 *
 * Drawing. The image is drawn into the current context (nothing when there is none, or for an
 * operation outside 0..13) from the representation that suits the destination best: the cache,
 * else the smallest bitmap at least as large as the destination in pixels, else the largest.
 * The source rectangle is in the image's points (NSZeroRect: the whole image) and maps onto the
 * whole destination rectangle, scaled with the context's interpolation (High: a two-pass
 * Lanczos filter); the fraction multiplies the source's opacity. -drawAtPoint: draws at the
 * source rectangle's size. A flipped image or a flipped context draws the image upside down,
 * both together upright (Cocoa's drawing rule). -compositeToPoint:operation: draws the whole
 * image at its size, fraction 1, always upright and extending upwards from the point, also in a
 * flipped context (Cocoa's composite rule). */
#ifndef QVX_APPKIT_IMAGEDRAWING_H
#define QVX_APPKIT_IMAGEDRAWING_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
namespace appkit {

// Where lockFocus draws, for the whole process: the cached representation (Cocoa's way, the
// default) or an NSBitmapImageRep of the same size (8-bit RGBA, premultiplied), so that code
// which looks for a bitmap representation after drawing can be tested on both roads. A change
// applies from the next lockFocus; an image keeps one drawn representation at a time.
enum class FocusStore { CachedRepresentation, BitmapRepresentation };
void SetFocusStore(FocusStore store);
FocusStore CurrentFocusStore();

}  // namespace appkit
#endif

#endif
