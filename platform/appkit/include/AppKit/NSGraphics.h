/* Names of AppKit's colour spaces, as representations report and take them. Bitmap
 * representations hold samples in the white (grey, 0 black), RGB and CMYK (ink, 0 none) spaces;
 * the calibrated and device names of one model hold the same samples here. */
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

#ifdef __cplusplus
}
#endif
#endif
