/* AppKit: the application object and the image classes, over Foundation. The classes exist
 * once the library is loaded. */
#ifndef QVX_APPKIT_H
#define QVX_APPKIT_H

#include "AppKit/NSApplication.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImage.h"
#include "Foundation/Foundation.h"

#endif
