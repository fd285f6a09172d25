// The drawing and encoding classes and methods, registered after the image classes.
#include "appkit_internal.hpp"
#include "drawing_internal.hpp"

namespace appkit {

void RegisterDrawing() {
  RegisterColorClass();
  RegisterGraphicsContextClass();
  RegisterGraphicsState();
  RegisterGraphicsPort();
  RegisterCachedImageRepClass();
  RegisterImageCopying();
  RegisterImageFocus();
  RegisterImageDrawing();
  RegisterImageTiff();
  RegisterBitmapEncoding();
  RegisterBitmapProperties();
}

}  // namespace appkit
