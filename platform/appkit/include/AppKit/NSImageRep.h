/* NSImageRep: one rendition of an image (a bitmap at one resolution) with the attributes that
 * describe it. The class is abstract: its subclasses hold the pixels (NSBitmapImageRep), and
 * the class object chooses among the registered subclasses for data it is given.
 *
 *   +alloc                      "@8@0:4"     fault site "appkit.imagerep.alloc", then "objc.alloc"
 *   -init                       "@8@0:4"     every attribute 0, NO or nil
 *   -size  -setSize:            "{_NSSize=ff}8@0:4"  "v16@0:4{_NSSize=ff}8"   points
 *   -pixelsWide -setPixelsWide:      "i8@0:4"  "v12@0:4i8"
 *   -pixelsHigh -setPixelsHigh:      "i8@0:4"  "v12@0:4i8"
 *   -bitsPerSample -setBitsPerSample: "i8@0:4" "v12@0:4i8"
 *   -colorSpaceName -setColorSpaceName:  "@8@0:4"  "v12@0:4@8"   the name is retained
 *   -hasAlpha -setAlpha:        "c8@0:4"  "v12@0:4c8"
 *   -isOpaque -setOpaque:       "c8@0:4"  "v12@0:4c8"
 *
 * The setters change what the representation reports, as Cocoa's do, not the pixels it holds;
 * no value is range-checked.
 *
 * Class methods. Sent to NSImageRep itself they ask every registered class in turn; a
 * subclass that does not answer them itself answers NO, nil or an empty list:
 *   +canInitWithData:           "c12@0:4@8"  YES when some registered class takes the data
 *                                            (NO for nil data)
 *   +imageRepClassForData:      "#12@0:4@8"  the first registered class that takes it, or nil
 *   +imageRepWithData:          "@12@0:4@8"  autoreleased, the first page; nil if none takes it
 *   +imageRepsWithData:         "@12@0:4@8"  autoreleased NSArray, a representation per page
 *                                            (a TIFF page, the image of any other file); nil
 *                                            if none takes the data
 *   +registeredImageRepClasses  "@8@0:4"     NSArray of classes, NSBitmapImageRep first
 *   +registerImageRepClass:     "v12@0:4#8"  appended once; later registrations are asked last
 *   +unregisterImageRepClass:   "v12@0:4#8"
 *
 * Live representations are counted by the runtime per class. The pixels of any representation
 * are reached from C++ through AppKit/RepresentationPixels.hpp. */
#ifndef QVX_APPKIT_NSIMAGEREP_H
#define QVX_APPKIT_NSIMAGEREP_H

#include "Foundation/Foundation.h"

typedef struct objc_object NSImageRep;

#endif
