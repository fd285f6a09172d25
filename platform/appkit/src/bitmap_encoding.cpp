// -[NSBitmapImageRep representationUsingType:properties:]: the representation's pixels encoded
// as TIFF, BMP, GIF, JPEG or PNG by the pixel engine's encoders, with the properties that
// apply to the type read from the dictionary (keys compared as strings). TIFF, JPEG and PNG keep
// the pixels' colour profile; GIF and BMP get sRGB pixels.
#include <vector>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "bitmap_rep_internal.hpp"
#include "drawing_internal.hpp"
#include "encoding_internal.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

imaging::Format FormatFor(unsigned type) {
  switch (type) {
    case NSTIFFFileType:
      return imaging::Format::TIFF;
    case NSBMPFileType:
      return imaging::Format::BMP;
    case NSGIFFileType:
      return imaging::Format::GIF;
    case NSJPEGFileType:
      return imaging::Format::JPEG;
    case NSPNGFileType:
      return imaging::Format::PNG;
    default:
      return imaging::Format::None;
  }
}

// The NSNumber under `key`, or nil when there is none (or no dictionary, or another kind of
// value).
id NumberProperty(id properties, NSString *key) {
  if (properties == nullptr) return nullptr;
  id value = objc::send<id>(properties, objc::sel<"objectForKey:">(), key);
  return value != nullptr && objc::is_kind_of(value, objc::cls<"NSNumber">()) ? value : nullptr;
}

imaging::EncodeOptions OptionsFrom(id properties) {
  imaging::EncodeOptions options;
  if (id factor = NumberProperty(properties, NSImageCompressionFactor)) {
    options.quality = objc::send<float>(factor, objc::sel<"floatValue">());
  }
  if (id dither = NumberProperty(properties, NSImageDitherTransparency)) {
    options.gif_transparency = objc::send<BOOL>(dither, objc::sel<"boolValue">()) != NO;
  }
  return options;
}

id RepresentationUsingType(id self, SEL, unsigned type, id properties) {
  imaging::Format format = FormatFor(type);
  if (format == imaging::Format::None) return nullptr;
  imaging::Bitmap pixels;
  if (!appkit::RepresentationPixels(self, pixels)) {
    objc::raise("NSInternalInconsistencyException",
                "-[NSBitmapImageRep representationUsingType:properties:]: no pixels to encode");
  }
  // GIF and BMP files carry no profile: their pixels are written as sRGB (GIF's are converted
  // before the palette is chosen).
  if ((format == imaging::Format::GIF || format == imaging::Format::BMP) &&
      !imaging::srgb_pixels(pixels, pixels)) {
    return nullptr;
  }
  imaging::EncodedBytes bytes;
  if (!imaging::encode(format, pixels, OptionsFrom(properties), bytes)) return nullptr;
  return appkit::DataTakingBytes(std::move(bytes));
}

}  // namespace

namespace appkit {

void RegisterBitmapEncoding() {
  cf::AddInstanceMethods(
      BitmapRepClass(),
      {
          {"representationUsingType:properties:", cf::Imp(RepresentationUsingType), "@16@0:4I8@12"},
      });
}

}  // namespace appkit
