// Static class records of NSImageQVX and NSImageRepQVX. The host reads them word by word and
// writes word 5 itself; every other word is handed over exactly as written here, flags
// included (their meaning is the host's).
#include "bundle/class_records.h"

#include <iterator>

#include "classes/image_rows.h"
#include "classes/imagerep_rows.h"
#include "core/environment.h"
#include "family/instance.h"

namespace {

// Turns a function into the untyped pointer a method row holds. The template takes a function of
// any signature, so after this cast the compiler can no longer compare its parameters with the
// declaration string beside it. Whoever changes one must change the other by hand.
template <class F>
void *Fn(F *function) {
  return reinterpret_cast<void *>(function);
}

// Rows of the method tables: function, setter (nil for a plain method), declaration, flags.
REALmethodDefinition Method(void *function, const char *declaration, uint32_t flags) {
  // The setter is not named, so it is value-initialised to nil, which is what marks the row as a
  // plain method.
  return {.function = function, .declaration = declaration, .flags = flags};
}
// A row that can be read and assigned: the declaration has the form of a property, such as
// "cacheMode as integer", and one row carries both functions. Getter and setter are both void *,
// so swapping them at a call still compiles; the getter goes first.
REALmethodDefinition Assignable(void *getter, void *setter, const char *declaration,
                                uint32_t flags) {
  return {.function = getter, .setter = setter, .declaration = declaration, .flags = flags};
}

// Instance methods of the image class. Several rows share a name and differ only in their
// parameter lists: three for imageByScalingToSize, five for Constructor and two for
// initWithContentsOfURL, so the parameters in the string are what tells the overloads apart. Long
// declarations are split into adjacent literals that the compiler joins with nothing between them,
// so the space at the end of a piece matters: "as " and "NSImageQVX" give "as NSImageQVX", and
// without the space they would run together as "asNSImageQVX".
REALmethodDefinition image_methods[] = {
    Method(Fn(ImageNSImageClass), "_NSImageClass", 4),
    Assignable(Fn(ImageCacheMode), Fn(ImageSetCacheMode), "cacheMode as integer", 4),
    Method(Fn(ImageCancelIncrementalLoad), "cancelIncrementalLoad", 0),
    Method(Fn(ImageRecache), "recache", 0),
    Assignable(Fn(ImageIsTemplate), Fn(ImageSetTemplate), "isTemplate as Boolean", 4),
    Assignable(Fn(ImageSizeObject), Fn(ImageSetSizeObject), "size as NSSizeQVX", 0),
    Method(Fn(ImageAddRepresentation), "addRepresentation(img as NSImageRepQVX)", 0),
    Method(Fn(ImageRemoveRepresentation), "removeRepresentation(img as NSImageRepQVX)", 0),
    Assignable(Fn(ImageBackgroundColor), Fn(ImageSetBackgroundColor), "backgroundColor as variant",
               0),
    Method(Fn(ImageCopyPicture), "CopyPicture as picture", 0),
    Method(Fn(ImageCopyMask), "CopyMask as picture", 0),
    Method(Fn(ImageCopyPictureWithMask), "CopyPictureWithMask as picture", 0),
    Method(Fn(ImageByScalingToSize),
           "imageByScalingToSize(width as double, height as double) as NSImageQVX", 4),
    Method(Fn(ImageByFadingToFraction), "imageByFadingToFraction(fraction as double) as NSImageQVX",
           4),
    Method(Fn(ImageByScalingToSizeWithFraction),
           "imageByScalingToSize(width as double, height as double, fraction as double) as "
           "NSImageQVX",
           4),
    Method(Fn(ImageByScalingToSizeWithOptions),
           "imageByScalingToSize(width as double, height as double, fraction as double, flip as "
           "boolean, proportionally as boolean) as NSImageQVX",
           4),
    Method(Fn(ImageGIFRepresentation), "GIFRepresentation as String", 4),
    Method(Fn(ImageBMPRepresentation), "BMPRepresentation as String", 4),
    Method(Fn(ImagePNGRepresentation), "PNGRepresentation as String", 4),
    Method(Fn(ImageJPEGRepresentation), "JPEGRepresentation as String", 4),
    Method(Fn(ImageJPEGRepresentationWithCompressionFactor),
           "JPEGRepresentationWithCompressionFactor(factor as double) as String", 4),
    Method(Fn(ImageConstructorWithPicture), "Constructor(image as Picture, mask as picture=nil)",
           0),
    Method(Fn(ImageConstructorWithData), "Constructor(data as string)", 4),
    Method(Fn(ImageConstructorWithSize), "Constructor(width as double, height as double)", 4),
    Method(Fn(ImageConstructor), "Constructor", 4),
    Method(Fn(ImageConstructorWithFile), "Constructor(file as folderitem)", 4),
    Method(Fn(ImageRepresentationHeight), "RepresentationHeight(index as integer) as integer", 4),
    Method(Fn(ImageRepresentationWidth), "RepresentationWidth(index as integer) as integer", 4),
    Method(Fn(ImageRepresentations), "representations as NSImageRepQVX()", 4),
    Method(Fn(ImageMinimumPixelWidth), "MinimumPixelWidth as integer", 4),
    Method(Fn(ImageMinimumPixelHeight), "MinimumPixelHeight as integer", 4),
    Method(Fn(ImageMaximumPixelWidth), "MaximumPixelWidth as integer", 4),
    Method(Fn(ImageMaximumPixelHeight), "MaximumPixelHeight as integer", 4),
    Method(Fn(ImageRepresentationsCount), "RepresentationsCount as Integer", 4),
    Method(Fn(ImageSetCacheDepthMatchesImageDepth),
           "setCacheDepthMatchesImageDepth(value as Boolean)", 4),
    Method(Fn(ImageCacheDepthMatchesImageDepth), "cacheDepthMatchesImageDepth as Boolean", 4),
    Method(Fn(ImageSetUsesEPSOnResolutionMismatch),
           "setUsesEPSOnResolutionMismatch(value as Boolean)", 4),
    Method(Fn(ImageUsesEPSOnResolutionMismatch), "usesEPSOnResolutionMismatch as Boolean", 4),
    Method(Fn(ImageSetPrefersColorMatch), "setPrefersColorMatch(value as Boolean)", 4),
    Method(Fn(ImagePrefersColorMatch), "prefersColorMatch as Boolean", 4),
    Method(Fn(ImageTIFFRepresentation), "TIFFRepresentation as String", 4),
    Method(Fn(ImageTIFFRepresentationUsingCompression),
           "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String", 4),
    Method(Fn(ImageSetMatchesOnMultipleResolution),
           "setMatchesOnMultipleResolution(value as Boolean)", 4),
    Method(Fn(ImageMatchesOnMultipleResolution), "matchesOnMultipleResolution as Boolean", 4),
    Method(Fn(ImageSetCachedSeparately), "setCachedSeparately(value as Boolean)", 4),
    Method(Fn(ImageIsCachedSeparately), "isCachedSeparately as Boolean", 4),
    Method(Fn(ImageSetDataRetained), "setDataRetained(value as Boolean)", 4),
    Method(Fn(ImageIsDataRetained), "isDataRetained as Boolean", 4),
    Method(Fn(ImageSetScalesWhenResized), "setScalesWhenResized(value as Boolean)", 4),
    Method(Fn(ImageScalesWhenResized), "scalesWhenResized as Boolean", 4),
    Method(Fn(ImageSetName), "setName(value as String) as Boolean", 4),
    Method(Fn(ImageName), "name as String", 4),
    Method(Fn(ImageSetSize), "setSize(width as double, height as double)", 4),
    Method(Fn(ImageSetFlipped), "setFlipped(value as Boolean)", 4),
    Method(Fn(ImageIsFlipped), "isFlipped as Boolean", 4),
    Method(Fn(ImageIsValid), "isValid as Boolean", 4),
    Method(Fn(ImageHeight), "height as double", 4),
    Method(Fn(ImageWidth), "width as double", 4),
    Method(Fn(ImageInitWithContentsOfFile), "initWithContentsOfURL(file as folderitem) as boolean",
           4),
    Method(Fn(ImageInitWithContentsOfURL), "initWithContentsOfURL(url as string) as boolean", 4),
    Method(Fn(ImageInitWithData), "initWithData(data as string) as boolean", 4),
    Method(Fn(ImageInitWithDataIgnoringOrientation),
           "initWithDataIgnoringOrientation(data as string) as boolean", 4),
    Method(Fn(ImageInitWithPicture),
           "initWithPicture(img as picture, mask as picture=nil) as boolean", 0),
    Method(Fn(ImageInitWithSize), "initWithSize(width as double, height as double) as boolean", 4),
    Method(Fn(ImageInitWithPasteboard), "initWithPasteboard as boolean", 4),
    Method(Fn(ImageInitWithIconRef), "initWithIconRef(IconHandle as integer) as boolean", 4),
    Method(Fn(ImageDrawIntoCGContextAtPoint),
           "DrawIntoCGContextAtPoint(cgcontext as integer, x as double, y as double, sx as "
           "double, sy as double, SourceW as double, SourceH as double, operation as integer, "
           "fraction as double) as boolean",
           4),
    Method(Fn(ImageDrawIntoCGContextAtRect),
           "DrawIntoCGContextAtRect(cgcontext as integer, x as double, y as double, w as double, "
           "h as double, SourceX as double, SourceY as double, SourceW as double, SourceH as "
           "double, operation as integer, fraction as double) as boolean",
           4),
};

// Methods called on the class and not on an instance. They sit in a table of their own because the
// class record takes shared and instance methods through separate fields; a row moved to the other
// table would be offered in the wrong way.
REALmethodDefinition image_shared_methods[] = {
    Method(Fn(ImageNamed), "imageNamed(name as string) as NSImageQVX", 0),
    Method(Fn(ImageCanInitWithPasteboard), "canInitWithPasteboard as boolean", 0),
};

// Handle: served by the host from instance-data word 0 (offset 0) as an Integer.
REALpropertyDefinition image_properties[] = {
    {.name = "Handle",
     .type = "Integer",
     .flags = 6,
     .getter = REAL_FIELD_ACCESS,
     .setter = REAL_FIELD_ACCESS,
     .param = 0},
};

// Instance methods of the representation class. Width and height are plain methods with no setter,
// so a size is changed through setSize, which takes both sides at once, or by assigning a size
// object. The pixel counts, bits per sample, colour space name and the alpha and opaque flags are
// each assignable on their own.
REALmethodDefinition imagerep_methods[] = {
    Assignable(Fn(ImageRepBitsPerSample), Fn(ImageRepSetBitsPerSample), "bitsPerSample as integer",
               4),
    Assignable(Fn(ImageRepPixelsWide), Fn(ImageRepSetPixelsWide), "pixelsWide as integer", 4),
    Assignable(Fn(ImageRepPixelsHigh), Fn(ImageRepSetPixelsHigh), "pixelsHigh as integer", 4),
    Assignable(Fn(ImageRepColorSpaceName), Fn(ImageRepSetColorSpaceName),
               "colorSpaceName as String", 4),
    Assignable(Fn(ImageRepHasAlpha), Fn(ImageRepSetAlpha), "hasAlpha as Boolean", 4),
    Assignable(Fn(ImageRepIsOpaque), Fn(ImageRepSetOpaque), "isOpaque as Boolean", 4),
    Method(Fn(ImageRepSetSize), "setSize(width as double, height as double)", 4),
    Method(Fn(ImageRepHeight), "height as double", 4),
    Method(Fn(ImageRepWidth), "width as double", 4),
    Assignable(Fn(ImageRepSizeObject), Fn(ImageRepSetSizeObject), "size as NSSizeQVX", 4),
};

// The representation class has its own one-row shared table, registered apart from its instance
// methods.
REALmethodDefinition imagerep_shared_methods[] = {
    Method(Fn(ImageRepCanInitWithData), "canInitWithData(data as string) as Boolean", 4),
};

// A constant needs no function: its name and value are both in the declaration string. In Cocoa
// this value stands in for pixelsWide, pixelsHigh or bitsPerSample when a representation has no
// fixed number of its own, so scripts can compare those results with it.
REALconstantDefinition imagerep_constants[] = {
    {.declaration = "NSImageRepMatchesDevice = 0"},
};

// The record stays non-const because the host writes into it, and static because it and the tables
// it points at must outlive the registration. The counts come from std::size, so a row added to a
// table is counted without another edit. Fields not named here, such as the constants and their
// count, are nil or zero. C++ requires the named fields to follow the order in which the structure
// declares them. The data size has to cover word 0, which the Handle property reads.
REALclassDefinition image_class = {
    .format = kClassRecordFormat,
    .name = family::kImageClass,
    .dataSize = family::kWrapperDataSize,
    .constructor = EnvironmentConstructor,
    .destructor = ImageDestructor,
    .properties = image_properties,
    .propertyCount = std::size(image_properties),
    .methods = image_methods,
    .methodCount = std::size(image_methods),
    .flags = 4,
    .sharedMethods = image_shared_methods,
    .sharedMethodCount = std::size(image_shared_methods),
};

// Shares the constructor and data size of the image class but has its own destructor. It names no
// properties, so that pointer is nil and the count zero, and Handle is declared for the image
// class only. It has constants, which the image class does not.
REALclassDefinition imagerep_class = {
    .format = kClassRecordFormat,
    .name = family::kImageRepClass,
    .dataSize = family::kWrapperDataSize,
    .constructor = EnvironmentConstructor,
    .destructor = ImageRepDestructor,
    .methods = imagerep_methods,
    .methodCount = std::size(imagerep_methods),
    .constants = imagerep_constants,
    .constantCount = std::size(imagerep_constants),
    .flags = 4,
    .sharedMethods = imagerep_shared_methods,
    .sharedMethodCount = std::size(imagerep_shared_methods),
};

}  // namespace

// Answers the address of the one record, not a copy, so what the host writes there is seen through
// later calls too. Method and Assignable are not constexpr, so the tables may be filled only while
// the bundle loads; a static initialiser in another source file that called this could find rows
// still zero.
REALclassDefinition *ImageClassRecord() { return &image_class; }
// The same holds for this record: one object, handed out by address, with tables that may be
// filled during loading.
REALclassDefinition *ImageRepClassRecord() { return &imagerep_class; }
