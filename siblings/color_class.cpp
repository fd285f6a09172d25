// NSColorQVX: a wrapper object whose instance-data word 0 holds a retained NSColor. Wrappers
// are entered in the family registry by whoever makes them; destroying one removes its entry
// before the colour is released, so the same colour wrapped later gets a new object.
//
// Host code makes colours with the Constructor (calibrated RGB, each component narrowed to
// single precision and pinned to 0..1 by Cocoa) and reads the four components back widened to
// double; a wrapper holding no colour reads 0.0. The rows catch nothing: a Cocoa exception (a
// Handle that host code pointed at no colour) reaches the process's uncaught-exception handler.
#include <iterator>

#include "family/instance.h"
#include "family/registry_dictionary.h"
#include "family_classes.h"
#include "objc/retained.hpp"
#include "objc/send.hpp"

namespace {

void ColorConstructor(REALobject) { FamilyRegistry(); }

void ColorDestructor(REALobject self) {
  id color = HeldObject(self);
  if (color == nullptr) return;
  RegistryLeave(FamilyRegistry(), color, self);
  objc::send<void>(color, objc::sel<"release">());
  HeldObject(self) = nullptr;
}

// An autorelease pool of our own for the scope, popped on every path.
struct LocalPool {
  void *pool = objc_autoreleasePoolPush();
  LocalPool() = default;
  LocalPool(const LocalPool &) = delete;
  LocalPool &operator=(const LocalPool &) = delete;
  ~LocalPool() { objc_autoreleasePoolPop(pool); }
};

// A new calibrated RGB colour, or nil when Cocoa cannot make one. The factory's autoreleased
// answer goes into a pool of our own, so that no outer pool is needed; our reference outlives it.
objc::Retained<> NewCalibratedColor(double red, double green, double blue, double alpha) {
  LocalPool pool;
  return objc::Retained<>::retain(objc::send<id>(
      objc::cls<"NSColor">(), objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(),
      static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
      static_cast<float>(alpha)));
}

// Stores the colour in word 0, then enters the pair in the registry. A colour the object held
// already (the Constructor run again on a live object) is given up first, as the destructor
// would.
void ColorConstruct(REALobject self, double red, double green, double blue, double alpha) {
  ColorDestructor(self);
  objc::Retained<> color = NewCalibratedColor(red, green, blue, alpha);
  if (!color) return;
  HeldObject(self) = color.leak();
  RegistryEnter(FamilyRegistry(), HeldObject(self), self);
}

template <objc::selector_name Component>
double ComponentRow(REALobject self) {
  return objc::send<float>(HeldObject(self), objc::sel<Component>());
}

REALpropertyDefinition color_properties[] = {
    {.name = "Handle",
     .type = "Integer",
     .flags = 6,
     .getter = REAL_FIELD_ACCESS,
     .setter = REAL_FIELD_ACCESS,
     .param = 0},
};

template <class F>
REALmethodDefinition Method(F *function, const char *declaration) {
  return {.function = reinterpret_cast<void *>(function), .declaration = declaration};
}

REALmethodDefinition color_methods[] = {
    Method(ColorConstruct,
           "Constructor(red as double, green as double, blue as double, alpha as double)"),
    Method(ComponentRow<"redComponent">, "Red as double"),
    Method(ComponentRow<"greenComponent">, "Green as double"),
    Method(ComponentRow<"blueComponent">, "Blue as double"),
    Method(ComponentRow<"alphaComponent">, "Alpha as double"),
};

REALclassDefinition color_class = {
    .format = REAL_CLASS_FORMAT,
    .name = family::kColorClass,
    .dataSize = family::kWrapperDataSize,
    .constructor = ColorConstructor,
    .destructor = ColorDestructor,
    .properties = color_properties,
    .propertyCount = std::size(color_properties),
    .methods = color_methods,
    .methodCount = std::size(color_methods),
    .flags = 4,
};

}  // namespace

REALclassDefinition *ColorClassRecord() { return &color_class; }
