// The registration entries of AppKit's class files, which the load-time constructor calls in
// this order (a class before the files that add methods to it or subclass it).
#pragma once

#include "objc/runtime.h"

namespace appkit {

void RegisterApplicationClass();
void RegisterImageRepClass();
void RegisterImageRepClassMethods();
void RegisterBitmapRepClass();
void RegisterBitmapDecoding();
void RegisterImageClass();
void RegisterImageAttributes();
void RegisterImageLoading();
void RegisterImageURLLoading();
void RegisterImageIcons();
void RegisterImageNames();
void RegisterPasteboardClass();
void RegisterDrawing();

// Appends a representation class to the registry that NSImageRep's class methods ask.
void RegisterBuiltInRepClass(Class cls);

}  // namespace appkit
