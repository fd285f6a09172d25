// Category methods whose drawing and encoding are not built yet: each answers nil, as the
// methods do when Cocoa cannot produce a result.
#include "additions/image_additions.h"

id ImageByScalingToSizeWithOptionsQVX(id, SEL, NSSize, float, BOOL, BOOL) { return nullptr; }
id ImageByScalingToSizeWithFractionQVX(id, SEL, NSSize, float) { return nullptr; }
id ImageByFadingToFraction(id, SEL, float) { return nullptr; }
id ImageByScalingToSizeQVX(id, SEL, NSSize) { return nullptr; }
id GIFRepresentationQVX(id, SEL) { return nullptr; }
id BMPRepresentationQVX(id, SEL) { return nullptr; }
id PNGRepresentationQVX(id, SEL) { return nullptr; }
id JPEGRepresentationWithCompressionFactorQVX(id, SEL, float) { return nullptr; }
id JPEGRepresentationQVX(id, SEL) { return nullptr; }
id OpaqueBitmapImageRepQVX(id, SEL) { return nullptr; }
