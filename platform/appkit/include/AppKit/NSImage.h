/* NSImage: an image of a size in points, held as a list of representations (one per page or
 * resolution), loaded from data, files, URLs, the pasteboard or icons, and found by name.
 *
 *   +alloc                   "@8@0:4"    fault site "appkit.image.alloc", then "objc.alloc"
 *   -init                    "@8@0:4"    no size, no representations
 *   -initWithSize:           "@16@0:4{_NSSize=ff}8"   any size is kept as given (negative, NaN)
 *   -initWithData:           "@12@0:4@8" every page, the file's orientation (EXIF, TIFF tag)
 *                                        applied
 *   -initWithDataIgnoringOrientation:  "@12@0:4@8"  the pixels as stored
 *   -initWithContentsOfFile: "@12@0:4@8" an NSString path
 *   -initWithContentsOfURL:  "@12@0:4@8" file: URLs read from disk, http: and https: fetched
 *                                        (AppKit/ResourceLoading.hpp: limits)
 *   -initWithPasteboard:     "@12@0:4@8" the first of the TIFF and PNG data that decodes
 *   -initWithIconRef:        "@12@0:4^{OpaqueIconRef=}8"  what the icon shows: a file's own
 *                                        image when it holds one, else the generic document
 *                                        (other files, file types) or folder, 32 × 32 points;
 *                                        nil for an IconRef Icon Services does not hold
 *   +canInitWithPasteboard:  "c12@0:4@8" YES exactly when -initWithPasteboard: would decode
 *   +imageNamed:             "@12@0:4@8" the live image of that name, else a system image
 *                                        (NSImageNameCaution, ...Computer, ...Folder,
 * ...ApplicationIcon: drawn, 32 × 32 points, autoreleased, named while it lives), else nil
 *   -setName:                "c12@0:4@8" NO when another live image has the name; nil drops it
 *   -name                    "@8@0:4"
 *   -size  -setSize:         "{_NSSize=ff}8@0:4"  "v16@0:4{_NSSize=ff}8"
 *   -representations         "@8@0:4"    an autoreleased NSArray, a snapshot
 *   -addRepresentation:      "v12@0:4@8" retained; nil and a representation already held are
 *                                        ignored; a non-representation raises
 *   -removeRepresentation:   "v12@0:4@8"
 *   -isValid                 "c8@0:4"
 *   -cacheMode -setCacheMode:          "I8@0:4"  "v12@0:4I8"   kept as given, any value
 *   -backgroundColor -setBackgroundColor:  "@8@0:4"  "v12@0:4@8"  the colour set (retained),
 *                                        +[NSColor clearColor] until set or after nil; an
 *                                        object that is no NSColor raises
 *   -isTemplate -setTemplate:  -isFlipped -setFlipped:  -isCachedSeparately
 *    -setCachedSeparately:  -isDataRetained -setDataRetained:  -scalesWhenResized
 *    -setScalesWhenResized:  -cacheDepthMatchesImageDepth -setCacheDepthMatchesImageDepth:
 *    -usesEPSOnResolutionMismatch -setUsesEPSOnResolutionMismatch:   "c8@0:4"  "v12@0:4c8"
 *                                        NO until set
 *   -prefersColorMatch -setPrefersColorMatch:  -matchesOnMultipleResolution
 *    -setMatchesOnMultipleResolution:  "c8@0:4"  "v12@0:4c8"     YES until set
 *   -recache                 "v8@0:4"    drops the NSCachedImageRep representations when the
 *                                        image has another representation with pixels to draw
 *                                        from; a cache that is all the image holds stays
 *   -cancelIncrementalLoad   "v8@0:4"    no effect: images are loaded whole when made
 *
 * Size: an image made with -init, or given a zero size, takes its size from its first
 * representation (pixels × 72 / dpi for decoded pages); a non-zero size is kept as given.
 * Validity: YES when a representation can give pixels, or when the size is positive in both
 * directions (an image that can be drawn into), NO otherwise (no pixels and no size, NaN).
 *
 * A failing initialiser releases the receiver and answers nil, leaving nothing allocated.
 * Names are held by live images only: a destroyed image gives its name up.
 * Live images are counted by the runtime: objc::live_count(objc::cls<"NSImage">()). */
#ifndef QVX_APPKIT_NSIMAGE_H
#define QVX_APPKIT_NSIMAGE_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSImage;

typedef NSUInteger NSImageCacheMode;
enum {
  NSImageCacheDefault = 0,
  NSImageCacheAlways = 1,
  NSImageCacheBySize = 2,
  NSImageCacheNever = 3,
};

extern NSString *const NSImageNameCaution;         /* "NSCaution" */
extern NSString *const NSImageNameApplicationIcon; /* "NSApplicationIcon" */
extern NSString *const NSImageNameComputer;        /* "NSComputer" */
extern NSString *const NSImageNameFolder;          /* "NSFolder" */

#ifdef __cplusplus
}
#endif
#endif
