// The functions behind the rows of the NSImageQVX class record, in table order. Each takes the
// receiver first (shared methods take none), then the declared arguments in order, with the
// host's types: Integer int32_t, Double double, Boolean RBBoolean, String REALstring, Picture
// REALpicture, FolderItem REALfolderItem, objects and Variant REALobject.
#pragma once

#include <cstdint>

#include "rb/plugin_abi.h"

// Lifecycle and initialisers.
void ImageDestructor(REALobject self);
// Stores the result of a plain init, so the object holds an image of no given size that later
// calls can fill.
void ImageConstructor(REALobject self);
void ImageConstructorWithPicture(REALobject self, REALpicture image, REALpicture mask);
// The constructors with data, size or file run the matching initialiser and drop its Boolean.
// After a failure the object exists but holds no image, so host code that must know should call
// the initialiser itself.
void ImageConstructorWithData(REALobject self, REALstring data);
void ImageConstructorWithSize(REALobject self, double width, double height);
void ImageConstructorWithFile(REALobject self, REALfolderItem file);
// Like the other initialisers that share its helper, this releases the held image before it tries
// to make the new one. A failed call therefore answers false and leaves the object empty; the
// earlier image is not put back.
RBBoolean ImageInitWithContentsOfFile(REALobject self, REALfolderItem file);
// Text from which no URL can be made fails before any image is allocated.
RBBoolean ImageInitWithContentsOfURL(REALobject self, REALstring url);
// The string is treated as raw bytes of an encoded image, not as text.
RBBoolean ImageInitWithData(REALobject self, REALstring data);
RBBoolean ImageInitWithDataIgnoringOrientation(REALobject self, REALstring data);
RBBoolean ImageInitWithPicture(REALobject self, REALpicture image, REALpicture mask);
RBBoolean ImageInitWithSize(REALobject self, double width, double height);
// Reads the general pasteboard, the same one ImageCanInitWithPasteboard asks about. Its contents
// can change between the two calls, so the answer here must still be checked.
RBBoolean ImageInitWithPasteboard(REALobject self);
// The handle is a pointer carried in a 32-bit integer and is passed on without a test, so the
// caller must supply a live icon.
RBBoolean ImageInitWithIconRef(REALobject self, int32_t icon_handle);
// A shared method: the image comes from Cocoa's lookup by name and is handed back in a wrapper,
// with no receiver to fill.
REALobject ImageNamed(REALstring name);
RBBoolean ImageCanInitWithPasteboard();

// Attributes.
void ImageNSImageClass(REALobject self);
int32_t ImageCacheMode(REALobject self);
// The mode reaches Cocoa unchecked, as an unsigned number.
void ImageSetCacheMode(REALobject self, int32_t mode);
void ImageCancelIncrementalLoad(REALobject self);
void ImageRecache(REALobject self);
RBBoolean ImageIsTemplate(REALobject self);
void ImageSetTemplate(REALobject self, RBBoolean value);
// Answers nil when no image is held, whereas ImageWidth and ImageHeight answer 0 in that case.
REALobject ImageSizeObject(REALobject self);
void ImageSetSizeObject(REALobject self, REALobject size);
void ImageAddRepresentation(REALobject self, REALobject rep);
void ImageRemoveRepresentation(REALobject self, REALobject rep);
REALobject ImageBackgroundColor(REALobject self);
// Passing nil sends nil to Cocoa, while an object that is not a colour wrapper is ignored without
// an error.
void ImageSetBackgroundColor(REALobject self, REALobject color);
void ImageSetCacheDepthMatchesImageDepth(REALobject self, RBBoolean value);
RBBoolean ImageCacheDepthMatchesImageDepth(REALobject self);
void ImageSetUsesEPSOnResolutionMismatch(REALobject self, RBBoolean value);
RBBoolean ImageUsesEPSOnResolutionMismatch(REALobject self);
void ImageSetPrefersColorMatch(REALobject self, RBBoolean value);
RBBoolean ImagePrefersColorMatch(REALobject self);
void ImageSetMatchesOnMultipleResolution(REALobject self, RBBoolean value);
RBBoolean ImageMatchesOnMultipleResolution(REALobject self);
void ImageSetCachedSeparately(REALobject self, RBBoolean value);
RBBoolean ImageIsCachedSeparately(REALobject self);
void ImageSetDataRetained(REALobject self, RBBoolean value);
RBBoolean ImageIsDataRetained(REALobject self);
void ImageSetScalesWhenResized(REALobject self, RBBoolean value);
RBBoolean ImageScalesWhenResized(REALobject self);
// False can also mean that Cocoa refused the name, for instance because another image already
// bears it.
RBBoolean ImageSetName(REALobject self, REALstring name);
REALstring ImageName(REALobject self);
void ImageSetSize(REALobject self, double width, double height);
void ImageSetFlipped(REALobject self, RBBoolean value);
RBBoolean ImageIsFlipped(REALobject self);
RBBoolean ImageIsValid(REALobject self);
// Taken from the image's size, in points; pixel counts come from the representation functions
// below.
double ImageHeight(REALobject self);
double ImageWidth(REALobject self);

// Pictures and drawing.
REALpicture ImageCopyPicture(REALobject self);
REALpicture ImageCopyMask(REALobject self);
REALpicture ImageCopyPictureWithMask(REALobject self);
RBBoolean ImageDrawIntoCGContextAtPoint(REALobject self, int32_t cgcontext, double x, double y,
                                        double sx, double sy, double source_w, double source_h,
                                        int32_t operation, double fraction);
RBBoolean ImageDrawIntoCGContextAtRect(REALobject self, int32_t cgcontext, double x, double y,
                                       double w, double h, double source_x, double source_y,
                                       double source_w, double source_h, int32_t operation,
                                       double fraction);

// Transforms.
REALobject ImageByScalingToSize(REALobject self, double width, double height);
// Keeps the image's size and changes only its opacity.
REALobject ImageByFadingToFraction(REALobject self, double fraction);
// Keeps the proportions of the source, so the result can be smaller than asked: 400 by 200 scaled
// to 100 by 100 comes out as 100 by 50.
REALobject ImageByScalingToSizeWithFraction(REALobject self, double width, double height,
                                            double fraction);
// The only transform that can flip the image or, with proportionally false, stretch it to exactly
// the requested size.
REALobject ImageByScalingToSizeWithOptions(REALobject self, double width, double height,
                                           double fraction, RBBoolean flip,
                                           RBBoolean proportionally);

// Representations and encoded data.
REALstring ImageGIFRepresentation(REALobject self);
REALstring ImageBMPRepresentation(REALobject self);
REALstring ImagePNGRepresentation(REALobject self);
REALstring ImageJPEGRepresentation(REALobject self);
// The factor is narrowed to float and not checked against a range.
REALstring ImageJPEGRepresentationWithCompressionFactor(REALobject self, double factor);
REALstring ImageTIFFRepresentation(REALobject self);
REALstring ImageTIFFRepresentationUsingCompression(REALobject self, int32_t comp, double factor);
// The index starts at 0. An index out of range answers 0 and raises nothing.
int32_t ImageRepresentationHeight(REALobject self, int32_t index);
int32_t ImageRepresentationWidth(REALobject self, int32_t index);
// Answers an array even when no image is held; it is then empty.
REALarray ImageRepresentations(REALobject self);
// For the four minimum and maximum functions, 0 means that nothing was measured or that the
// representations report no pixel size.
int32_t ImageMinimumPixelWidth(REALobject self);
int32_t ImageMinimumPixelHeight(REALobject self);
int32_t ImageMaximumPixelWidth(REALobject self);
int32_t ImageMaximumPixelHeight(REALobject self);
int32_t ImageRepresentationsCount(REALobject self);
