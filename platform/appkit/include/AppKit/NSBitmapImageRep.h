/* NSBitmapImageRep: an image representation that holds its pixels in memory, decoded from
 * image data (PNG, JPEG, GIF, TIFF, BMP) or laid out as a caller asks.
 *
 *   +canInitWithData:      "c12@0:4@8"   YES exactly when the data decodes (NO for nil)
 *   +imageRepWithData:     "@12@0:4@8"   autoreleased, the first page; nil when it does not decode
 *   +imageRepsWithData:    "@12@0:4@8"   autoreleased NSArray, one per TIFF page (one for the
 *                                        other formats); nil when the data does not decode
 *   -initWithData:         "@12@0:4@8"   the first page; releases the receiver and answers nil
 *                                        when the data does not decode
 *   -initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:
 *    isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:
 *                          "@48@0:4^*8i12i16i20i24c28c32@36i40i44"
 *   -bitmapData            "^C8@0:4"     first plane: bytesPerRow × pixelsHigh writable bytes
 *   -getBitmapDataPlanes:  "v12@0:4^*8"  fills five plane pointers (unused ones nil)
 *   -bytesPerRow  -bitsPerPixel  -samplesPerPixel  -numberOfPlanes   "i8@0:4"
 *   -isPlanar              "c8@0:4"
 *   -bitmapFormat          "I8@0:4"      NSBitmapFormat flags below
 *   -valueForProperty:     "@12@0:4@8"   NSImageColorSyncProfileData: an NSData of the pixels'
 *                                        ICC profile, nil when they carry none;
 *                                        NSImageFrameCount: an NSNumber of the frames of the
 *                                        GIF or WebP file the representation was decoded from
 *                                        (1 for a still one), nil for other formats; nil for
 *                                        any other property
 *   -setProperty:withValue: "v16@0:4@8@12" NSImageColorSyncProfileData: tags the pixels with
 *                                        the profile in the NSData (nil, or a profile that
 *                                        does not open or fit the colour space: untagged)
 *
 * Decoded pages keep their samples as the codecs give them (imaging/codecs.hpp): 16-bit samples
 * stay 16 bits, 1-bit fax pages stay 1 bit, alpha is straight (NSAlphaNonpremultipliedBitmap
 * Format) except for TIFF's associated alpha. pixelsWide and pixelsHigh are the page's pixels
 * with the file's orientation applied; the size in points is pixels × 72 / dpi (72 dpi when the
 * file gives none). Colour spaces: NSCalibratedWhiteColorSpace for grey, NSCalibratedRGB
 * ColorSpace for colour, whether or not the file carries an ICC profile (the profile is the
 * NSImageColorSyncProfileData property). A JPEG is checked when the representation is made
 * (decoded at an eighth of its size, which reads every coefficient) and its full pixels are
 * decoded when first asked for (-bitmapData, -getBitmapDataPlanes:, RepresentationPixels);
 * should that decode fail (memory), -bitmapData answers nil and the next call tries again.
 *
 * The planes initialiser. Planes nil (or a first plane nil) makes the representation allocate
 * zeroed memory of its own; otherwise it uses the caller's planes, without copying, for as long
 * as it lives. bytesPerRow 0 and bitsPerPixel 0 are computed (rows not padded beyond a byte).
 * Alpha, when present, is the last sample and the colour is premultiplied by it, as Cocoa's
 * initialiser assumes. It answers nil (releasing the receiver, allocating nothing) for:
 *  - pixelsWide or pixelsHigh outside imaging's limits (1 .. 2^20 each, 64 Mpixels in all);
 *  - bitsPerSample other than 1, 8 or 16;
 *  - a colour space other than the five of NSGraphics.h, or samplesPerPixel that does not fit
 *    it (white 1, RGB 3, CMYK 4, plus one for alpha), or hasAlpha with a single sample;
 *  - meshed samples: bitsPerPixel below bitsPerSample × samplesPerPixel; padding bits per pixel
 *    with 1-bit samples or to a size that is not a whole number of bytes;
 *  - planar samples: 1-bit samples over more than one plane, bitsPerPixel other than
 *    bitsPerSample, or a plane list in which some but not all planes are nil;
 *  - bytesPerRow below what a row needs, negative values, or more than 512 MiB in a plane.
 *
 * Fault sites: "appkit.imagerep.alloc" (+alloc, see NSImageRep.h), "appkit.bitmap.alloc" (the
 * pixel memory of the planes initialiser and of repacked copies), and imaging's own decode and
 * allocation sites for decoded pages. */
#ifndef QVX_APPKIT_NSBITMAPIMAGEREP_H
#define QVX_APPKIT_NSBITMAPIMAGEREP_H

#include "AppKit/NSImageRep.h"
#include "Foundation/Foundation.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_object NSBitmapImageRep;

typedef NSUInteger NSBitmapFormat;
enum {
  NSAlphaFirstBitmapFormat = 1 << 0,
  NSAlphaNonpremultipliedBitmapFormat = 1 << 1,
  NSFloatingPointSamplesBitmapFormat = 1 << 2,
};

/* The file types of -representationUsingType:properties:. */
typedef NSUInteger NSBitmapImageFileType;
enum {
  NSTIFFFileType = 0,
  NSBMPFileType = 1,
  NSGIFFileType = 2,
  NSJPEGFileType = 3,
  NSPNGFileType = 4,
};

extern NSString *const NSImageCompressionFactor;    /* NSNumber, 0.0 to 1.0 (JPEG, TIFF) */
extern NSString *const NSImageDitherTransparency;   /* NSNumber, BOOL (GIF) */
extern NSString *const NSImageColorSyncProfileData; /* NSData, the ICC profile */
extern NSString *const NSImageFrameCount;           /* NSNumber, a GIF's or WebP's frames */

#ifdef __cplusplus
}
#endif
#endif
