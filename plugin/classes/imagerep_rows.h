// The functions behind the rows of the NSImageRepQVX class record, in table order.
#pragma once

#include <cstdint>

#include "rb/plugin_abi.h"

// The class record stores these functions as untyped pointers. Changing a parameter or return type
// here still compiles there, so the declaration text in class_records.cpp must be changed with it.
void ImageRepDestructor(REALobject self);
int32_t ImageRepBitsPerSample(REALobject self);
void ImageRepSetBitsPerSample(REALobject self, int32_t value);
int32_t ImageRepPixelsWide(REALobject self);
void ImageRepSetPixelsWide(REALobject self, int32_t value);
int32_t ImageRepPixelsHigh(REALobject self);
void ImageRepSetPixelsHigh(REALobject self, int32_t value);
REALstring ImageRepColorSpaceName(REALobject self);
void ImageRepSetColorSpaceName(REALobject self, REALstring name);
RBBoolean ImageRepHasAlpha(REALobject self);
void ImageRepSetAlpha(REALobject self, RBBoolean value);
RBBoolean ImageRepIsOpaque(REALobject self);
void ImageRepSetOpaque(REALobject self, RBBoolean value);
void ImageRepSetSize(REALobject self, double width, double height);
double ImageRepHeight(REALobject self);
double ImageRepWidth(REALobject self);
REALobject ImageRepSizeObject(REALobject self);
void ImageRepSetSizeObject(REALobject self, REALobject size);
// Takes no self, unlike the functions above, because its row belongs to the shared methods of the
// class.
RBBoolean ImageRepCanInitWithData(REALstring data);
