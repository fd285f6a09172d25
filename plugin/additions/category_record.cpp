// The bundle's legacy 32-bit Objective-C metadata: one module (version 7) whose symbol table
// lists no selector references, no class and one category, ImageAdditionsQVX on NSImage, with
// ten instance methods in a fixed order. Loading the bundle hands the module to the runtime, which
// installs the methods whether or not the host ever calls REALPluginMain.
#include "additions/image_additions.h"
#include "objc/module.h"

namespace {

template <class F>
IMP Imp(F *function) {
  return reinterpret_cast<IMP>(function);
}

objc::static_method_list<10> image_additions_methods = {
    nullptr,
    10,
    {
        {"imageByScalingToSizeQVX:fraction:flipImage:proportionally:",
         "@28@0:4{_NSSize=ff}8f16c20c24", Imp(ImageByScalingToSizeWithOptionsQVX)},
        {"imageByScalingToSizeQVX:fraction:", "@20@0:4{_NSSize=ff}8f16",
         Imp(ImageByScalingToSizeWithFractionQVX)},
        {"imageByFadingToFraction:", "@12@0:4f8", Imp(ImageByFadingToFraction)},
        {"imageByScalingToSizeQVX:", "@16@0:4{_NSSize=ff}8", Imp(ImageByScalingToSizeQVX)},
        {"GIFRepresentationQVX", "@8@0:4", Imp(GIFRepresentationQVX)},
        {"BMPRepresentationQVX", "@8@0:4", Imp(BMPRepresentationQVX)},
        {"PNGRepresentationQVX", "@8@0:4", Imp(PNGRepresentationQVX)},
        {"JPEGRepresentationWithCompressionFactorQVX:", "@12@0:4f8",
         Imp(JPEGRepresentationWithCompressionFactorQVX)},
        {"JPEGRepresentationQVX", "@8@0:4", Imp(JPEGRepresentationQVX)},
        {"opaqueBitmapImageRepQVX", "@8@0:4", Imp(OpaqueBitmapImageRepQVX)},
    },
};

objc_category image_additions_category = {
    "ImageAdditionsQVX", "NSImage", image_additions_methods.get(), nullptr, nullptr,
};

objc::static_symtab<1> image_additions_symtab = {0, nullptr, 0, 1, {&image_additions_category}};

objc_module image_additions_module = {
    OBJC_MODULE_VERSION,
    sizeof(objc_module),
    "ImageAdditionsQVX",
    image_additions_symtab.get(),
};

// Runs at load time, after the records above: initialisers of one file run in the order of
// their definitions, and the method entries hold function addresses set by such initialisers.
struct ImageAdditionsLoader {
  ImageAdditionsLoader() { __objc_exec_class(&image_additions_module); }
} image_additions_loader;

}  // namespace
