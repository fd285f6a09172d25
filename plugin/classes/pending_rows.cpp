// Rows whose behaviour is not built yet. Each answers the neutral result of its declared type
// (nil, 0, false, 0.0, the empty host string) and has no effect; as each area is built its
// functions move to the file of that area.
#include "classes/image_rows.h"
#include "classes/imagerep_rows.h"













// Its table row declares neither parameters nor a result, so the function is void and takes self
// alone.
void ImageNSImageClass(REALobject self) {
}

// Getter half of the assignable cacheMode row; ImageSetCacheMode below is the other half, and both
// must keep the same integer type.
int32_t ImageCacheMode(REALobject self) {
  return 0;
}

void ImageSetCacheMode(REALobject self, int32_t mode) {
}

void ImageCancelIncrementalLoad(REALobject self) {
}

void ImageRecache(REALobject self) {
}

RBBoolean ImageIsTemplate(REALobject self) {
  return 0;
}

void ImageSetTemplate(REALobject self, RBBoolean value) {
}

// A caller that passes this nil on to SizeFromSizeObject reads it as 0 by 0.
REALobject ImageSizeObject(REALobject self) {
  return nullptr;
}

void ImageSetSizeObject(REALobject self, REALobject size) {
}

// No reference to rep is taken here, so the caller's reference count stays as it was.
void ImageAddRepresentation(REALobject self, REALobject rep) {
}

void ImageRemoveRepresentation(REALobject self, REALobject rep) {
}

REALobject ImageBackgroundColor(REALobject self) {
  return nullptr;
}

void ImageSetBackgroundColor(REALobject self, REALobject color) {
}

void ImageSetCacheDepthMatchesImageDepth(REALobject self, RBBoolean value) {
}

RBBoolean ImageCacheDepthMatchesImageDepth(REALobject self) {
  return 0;
}

void ImageSetUsesEPSOnResolutionMismatch(REALobject self, RBBoolean value) {
}

RBBoolean ImageUsesEPSOnResolutionMismatch(REALobject self) {
  return 0;
}

void ImageSetPrefersColorMatch(REALobject self, RBBoolean value) {
}

RBBoolean ImagePrefersColorMatch(REALobject self) {
  return 0;
}

void ImageSetMatchesOnMultipleResolution(REALobject self, RBBoolean value) {
}

RBBoolean ImageMatchesOnMultipleResolution(REALobject self) {
  return 0;
}

void ImageSetCachedSeparately(REALobject self, RBBoolean value) {
}

RBBoolean ImageIsCachedSeparately(REALobject self) {
  return 0;
}

void ImageSetDataRetained(REALobject self, RBBoolean value) {
}

RBBoolean ImageIsDataRetained(REALobject self) {
  return 0;
}

void ImageSetScalesWhenResized(REALobject self, RBBoolean value) {
}

RBBoolean ImageScalesWhenResized(REALobject self) {
  return 0;
}

// A plain method rather than the setter of a name row, since its declaration has a Boolean answer;
// false is that answer here.
RBBoolean ImageSetName(REALobject self, REALstring name) {
  return 0;
}

REALstring ImageName(REALobject self) {
  return nullptr;
}

void ImageSetSize(REALobject self, double width, double height) {
}

void ImageSetFlipped(REALobject self, RBBoolean value) {
}

RBBoolean ImageIsFlipped(REALobject self) {
  return 0;
}

RBBoolean ImageIsValid(REALobject self) {
  return 0;
}

double ImageHeight(REALobject self) {
  return 0.0;
}

double ImageWidth(REALobject self) {
  return 0.0;
}

REALpicture ImageCopyPicture(REALobject self) {
  return nullptr;
}

REALpicture ImageCopyMask(REALobject self) {
  return nullptr;
}

REALpicture ImageCopyPictureWithMask(REALobject self) {
  return nullptr;
}

// The argument order is that of the declaration text: sx and sy come between the point and the
// source size, and there is no source origin.
RBBoolean ImageDrawIntoCGContextAtPoint(REALobject self, int32_t cgcontext, double x, double y, double sx, double sy, double source_w, double source_h, int32_t operation, double fraction) {
  return 0;
}

// Here the target's w and h follow x and y, and the source rectangle is given in full, so the call
// has two more doubles than the point form.
RBBoolean ImageDrawIntoCGContextAtRect(REALobject self, int32_t cgcontext, double x, double y, double w, double h, double source_x, double source_y, double source_w, double source_h, int32_t operation, double fraction) {
  return 0;
}

// The host knows this function and the WithFraction and WithOptions forms below under one name,
// imageByScalingToSize; their parameter lists of two, three and five values tell them apart.
REALobject ImageByScalingToSize(REALobject self, double width, double height) {
  return nullptr;
}

REALobject ImageByFadingToFraction(REALobject self, double fraction) {
  return nullptr;
}

REALobject ImageByScalingToSizeWithFraction(REALobject self, double width, double height, double fraction) {
  return nullptr;
}

REALobject ImageByScalingToSizeWithOptions(REALobject self, double width, double height, double fraction, RBBoolean flip, RBBoolean proportionally) {
  return nullptr;
}

































