/* AppKit: the application object, the image and representation classes, the pasteboard, and
 * drawing (colours, graphics contexts, rectangle fills), over Foundation. The classes exist once
 * the library is loaded.
 *
 * Fault sites: "appkit.image.alloc", "appkit.imagerep.alloc", "appkit.bitmap.alloc",
 * "appkit.pasteboard.alloc", "appkit.file.read", "appkit.url.fetch", "appkit.context.alloc"
 * (see each header), besides the runtime's, Foundation's and the pixel engine's. */
#ifndef QVX_APPKIT_H
#define QVX_APPKIT_H

#include "AppKit/NSApplication.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSImageRep.h"
#include "AppKit/NSPasteboard.h"
#include "Foundation/Foundation.h"

#endif
