/* NSGraphicsContext: where drawing goes. Each thread has a current context (none at first) and
 * a stack of saved graphics states; a context carries the state that drawing reads: the fill
 * colour (NSColor -set, opaque black at first) and the image interpolation.
 *
 * Class methods:
 *   +currentContext                      "@8@0:4"     nil when there is none
 *   +setCurrentContext:                  "v12@0:4@8"  retained while current; nil allowed,
 *                                                     anything but a context raises
 *                                                     NSInvalidArgumentException
 *   +saveGraphicsState                   "v8@0:4"     pushes the current context and its state
 *   +restoreGraphicsState                "v8@0:4"     pops them: the context that was current
 *                                                     is current again, with that state
 *   +graphicsContextWithGraphicsPort:flipped:  "@16@0:4^v8c12"  autoreleased, over a Core
 *                                        Graphics bitmap context (retained by the context);
 *                                        nil for a port that is not a live bitmap context
 *                                        (a bogus address, 0 included, is only looked up)
 * Instance methods:
 *   -graphicsPort                        "^v8@0:4"    the CGContextRef (nil for image focus)
 *   -isFlipped                           "c8@0:4"     flipped: origin top left, y downwards
 *   -flushGraphics                       "v8@0:4"     drawing has reached the pixels on return
 *   -setImageInterpolation:              "v12@0:4I8"  NSImageInterpolation; other values are
 *   -imageInterpolation                  "I8@0:4"     ignored
 *   -saveGraphicsState -restoreGraphicsState  "v8@0:4"  the receiver's own state stack
 *
 * Restoring more states than were saved raises NSInternalInconsistencyException. The stacks of
 * a thread are emptied (their contexts released) when the thread ends.
 *
 * Coordinates are the context's pixels; an unflipped context has its origin at the bottom left
 * and y growing upwards (so a rectangle (x, y, w, h) covers rows height − (y + h) to
 * height − y of the memory, which runs top down), a flipped one its origin at the top left.
 *
 * Fault site: "appkit.context.alloc" (a context's state cannot be made: the factory answers
 * nil, lockFocus draws nothing), besides "objc.alloc". */
#ifndef QVX_APPKIT_NSGRAPHICSCONTEXT_H
#define QVX_APPKIT_NSGRAPHICSCONTEXT_H

#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSGraphicsContext;

typedef NSUInteger NSImageInterpolation;
enum {
  NSImageInterpolationDefault = 0,
  NSImageInterpolationNone = 1,
  NSImageInterpolationLow = 2,
  NSImageInterpolationHigh = 3,
  NSImageInterpolationMedium = 4,
};

#ifdef __cplusplus
}
#endif
#endif
