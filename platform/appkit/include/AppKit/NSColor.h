/* NSColor: an immutable colour, four components 0 to 1 in a named colour space, which drawing
 * takes as the fill colour of the current graphics context.
 *
 *   +whiteColor  +blackColor  +clearColor        "@8@0:4"   one object each for the process
 *                                                           (NSCalibratedWhiteColorSpace)
 *   +colorWithCalibratedRed:green:blue:alpha:     "@24@0:4f8f12f16f20"  autoreleased
 *   +colorWithDeviceRed:green:blue:alpha:         "@24@0:4f8f12f16f20"  autoreleased
 *   -redComponent -greenComponent -blueComponent -alphaComponent   "f8@0:4"
 *   -colorSpaceName      "@8@0:4"      NSCalibratedRGBColorSpace, NSDeviceRGBColorSpace or
 *                                      NSCalibratedWhiteColorSpace
 *   -set  -setFill       "v8@0:4"      the current context's fill colour (nothing when there
 *                                      is no current context)
 *   -isEqual:            "c12@0:4@8"   same colour space and components
 *   -hash  -copy (the same object)
 *
 * Components are pinned to 0..1 when a colour is made (NaN counts as 0), as Cocoa pins them.
 * The grey colours answer their white level as red, green and blue (Cocoa would ask for a
 * conversion to an RGB space first). The three shared colours are made when the library loads,
 * so leak checks count them as given. Fault site: "objc.alloc" (the factories answer nil). */
#ifndef QVX_APPKIT_NSCOLOR_H
#define QVX_APPKIT_NSCOLOR_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSColor;

#ifdef __cplusplus
}
#endif
#endif
