// AppKit's classes exist as soon as the library is loaded.
#include "appkit_internal.hpp"

namespace {

// Runs when the library is loaded and calls each registration step in the order written;
// RegisterImageURLLoading adds its method to the class that ImageClass() answers, so keep it after
// RegisterImageClass.
__attribute__((constructor)) void RegisterAppKit() {
  appkit::RegisterApplicationClass();
  appkit::RegisterImageRepClass();
  appkit::RegisterImageRepClassMethods();
  appkit::RegisterBitmapRepClass();
  appkit::RegisterBitmapDecoding();
  appkit::RegisterImageClass();
  appkit::RegisterImageAttributes();
  appkit::RegisterImageLoading();
  appkit::RegisterImageURLLoading();
  appkit::RegisterImageIcons();
  appkit::RegisterImageNames();
  appkit::RegisterPasteboardClass();
  appkit::RegisterDrawing();
}

}  // namespace
