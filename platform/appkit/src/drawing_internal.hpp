// The registration entries of the drawing and encoding files, which RegisterDrawing calls at
// load in this order (a class before the files that add methods to it).
#pragma once

namespace appkit {

void RegisterDrawing();

void RegisterColorClass();
void RegisterGraphicsContextClass();
void RegisterGraphicsState();
void RegisterGraphicsPort();
void RegisterCachedImageRepClass();
void RegisterImageCopying();
void RegisterImageFocus();
void RegisterImageDrawing();
void RegisterImageTiff();
void RegisterBitmapEncoding();
void RegisterBitmapProperties();

}  // namespace appkit
