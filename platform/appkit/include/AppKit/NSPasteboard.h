/* NSPasteboard: the general pasteboard, one per process (shared by every library and bundle in
 * it, as the system's is between applications), holding data by type.
 *
 *   +generalPasteboard          "@8@0:4"       made on first use, kept for the process
 *   -declareTypes:owner:        "i16@0:4@8@12" clears the contents, declares the types (an
 *                                              NSArray of NSString); answers the change count
 *   -addTypes:owner:            "i16@0:4@8@12" declares more types, keeping the contents
 *   -clearContents              "i8@0:4"       empties it; answers the new change count
 *   -changeCount                "i8@0:4"
 *   -setData:forType:           "c16@0:4@8@12" retains the data; an undeclared type is added;
 *                                              NO for nil data or type
 *   -dataForType:               "@12@0:4@8"    autoreleased, or nil
 *   -types                      "@8@0:4"       autoreleased NSArray, in declaration order
 *   -availableTypeFromArray:    "@12@0:4@8"    the first of the given types it holds, or nil
 *
 * The owner is not retained and never called back: data is always written at once.
 * The pasteboard and its contents stay alive for the process; a leak check that uses it
 * clears its contents and makes it before counting.
 * Fault site: "appkit.pasteboard.alloc" (making the pasteboard). */
#ifndef QVX_APPKIT_NSPASTEBOARD_H
#define QVX_APPKIT_NSPASTEBOARD_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSPasteboard;

/* Image types. The names of the older API are the same strings as the newer ones. */
extern NSString *const NSPasteboardTypeTIFF; /* "public.tiff" */
extern NSString *const NSPasteboardTypePNG;  /* "public.png" */
extern NSString *const NSTIFFPboardType;     /* = NSPasteboardTypeTIFF */
extern NSString *const NSPNGPboardType;      /* = NSPasteboardTypePNG */

#ifdef __cplusplus
}
#endif
#endif
