/* Names of AppKit's colour spaces, as representations report and take them. Bitmap
 * representations hold samples in the white (grey, 0 black), RGB and CMYK (ink, 0 none) spaces;
 * the calibrated and device names of one model hold the same samples here.
 *
 * The compositing operations that image drawing and rectangle fills take (what each does to
 * premultiplied pixels: imaging/raster_draw.hpp), and the rectangle fills: the rectangle in the
 * current context's coordinates painted with its fill colour (NSColor -set); nothing is drawn
 * when there is no current context or for an operation outside 0..13. */
#ifndef QVX_APPKIT_NSGRAPHICS_H
#define QVX_APPKIT_NSGRAPHICS_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

extern NSString *const NSCalibratedWhiteColorSpace;
extern NSString *const NSCalibratedRGBColorSpace;
extern NSString *const NSDeviceWhiteColorSpace;
extern NSString *const NSDeviceRGBColorSpace;
extern NSString *const NSDeviceCMYKColorSpace;

/* Signed, as the drawing methods take them ("i"). */
typedef NSInteger NSCompositingOperation;
enum {
  NSCompositeClear = 0,
  NSCompositeCopy = 1,
  NSCompositeSourceOver = 2,
  NSCompositeSourceIn = 3,
  NSCompositeSourceOut = 4,
  NSCompositeSourceAtop = 5,
  NSCompositeDestinationOver = 6,
  NSCompositeDestinationIn = 7,
  NSCompositeDestinationOut = 8,
  NSCompositeDestinationAtop = 9,
  NSCompositeXOR = 10,
  NSCompositePlusDarker = 11,
  NSCompositeHighlight = 12,
  NSCompositePlusLighter = 13,
};

/* NSRectFill paints with NSCompositeCopy: the colour replaces what was there, alpha included. */
void NSRectFill(NSRect rect);
void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation op);

#ifdef __cplusplus
}
#endif
#endif
