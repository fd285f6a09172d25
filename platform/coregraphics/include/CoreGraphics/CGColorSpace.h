/* Colour spaces. Only the device RGB space exists; contexts keep a reference to theirs.
 * Colour spaces are counted (cg::live_color_spaces()). They are not CF objects here: use
 * CGColorSpaceRetain and CGColorSpaceRelease, not CFRetain and CFRelease.
 *
 * Fault site: "cg.colorspace" (CGColorSpaceCreateDeviceRGB answers nil). */
#ifndef QVX_CG_COLORSPACE_H
#define QVX_CG_COLORSPACE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGColorSpace *CGColorSpaceRef;

/* A new device RGB space with one reference, or nil. */
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
/* Add and drop one reference. Nil is ignored, and so is a space this library did not hand
 * out (Retain then answers nil). */
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

#ifdef __cplusplus
}
#endif
#endif
