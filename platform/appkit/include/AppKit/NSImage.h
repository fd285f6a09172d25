/* NSImage: an image of a size in points, drawn from its representations. This first slice
 * holds the size and no representations yet; decoding and drawing come with the
 * representation classes.
 *
 *   +alloc             "@8@0:4"                 fault site "appkit.image.alloc", then "objc.alloc"
 *   -init              "@8@0:4"                 size 0 x 0
 *   -initWithSize:     "@16@0:4{_NSSize=ff}8"   any size is kept as given (negative, NaN too)
 *   -size              "{_NSSize=ff}8@0:4"
 *   -setSize:          "v16@0:4{_NSSize=ff}8"
 *   -representations   "@8@0:4"                 an autoreleased NSArray, empty for now
 *
 * Live images are counted by the runtime: objc::live_count(objc::cls<"NSImage">()). */
#ifndef QVX_APPKIT_NSIMAGE_H
#define QVX_APPKIT_NSIMAGE_H

#include "Foundation/Foundation.h"

typedef struct objc_object NSImage;

#endif
