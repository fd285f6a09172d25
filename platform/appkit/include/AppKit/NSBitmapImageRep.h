/* The keys of the properties dictionary that bitmap representations encode with; the
 * representation classes themselves come later. */
#ifndef QVX_APPKIT_NSBITMAPIMAGEREP_H
#define QVX_APPKIT_NSBITMAPIMAGEREP_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

extern NSString *const NSImageCompressionFactor;  /* NSNumber, 0.0 to 1.0 (JPEG, TIFF) */
extern NSString *const NSImageDitherTransparency; /* NSNumber, BOOL (GIF) */

#ifdef __cplusplus
}
#endif
#endif
