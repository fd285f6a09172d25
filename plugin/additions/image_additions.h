// The ImageAdditionsQVX category on NSImage: ten instance methods that any code in the process
// can send once the bundle is loaded. The runtime installs them from the bundle's module record;
// nothing here adds a method.
#pragma once

#include "Foundation/Foundation.h"

id ImageByScalingToSizeWithOptionsQVX(id self, SEL _cmd, NSSize size, float fraction, BOOL flip,
                                      BOOL proportionally);
id ImageByScalingToSizeWithFractionQVX(id self, SEL _cmd, NSSize size, float fraction);
id ImageByFadingToFraction(id self, SEL _cmd, float fraction);
id ImageByScalingToSizeQVX(id self, SEL _cmd, NSSize size);
id GIFRepresentationQVX(id self, SEL _cmd);
id BMPRepresentationQVX(id self, SEL _cmd);
id PNGRepresentationQVX(id self, SEL _cmd);
id JPEGRepresentationWithCompressionFactorQVX(id self, SEL _cmd, float factor);
id JPEGRepresentationQVX(id self, SEL _cmd);
id OpaqueBitmapImageRepQVX(id self, SEL _cmd);
