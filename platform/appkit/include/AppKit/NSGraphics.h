/* Names of AppKit's colour spaces, as representations report and take them. */
#ifndef QVX_APPKIT_NSGRAPHICS_H
#define QVX_APPKIT_NSGRAPHICS_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

extern NSString *const NSCalibratedRGBColorSpace;

#ifdef __cplusplus
}
#endif
#endif
