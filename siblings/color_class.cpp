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
#include "family_classes.h"
#include "objc/send.hpp"

namespace {

void ColorConstructor(REALobject) { FamilyRegistry(); }

void ColorDestructor(REALobject self) {
  id color = HeldObject(self);
  if (color == nullptr) return;
  CFMutableDictionaryRef registry = FamilyRegistry();
  if (registry != nullptr && CFDictionaryGetValue(registry, color) == self) {
    CFDictionaryRemoveValue(registry, color);
  }
  objc::send<void>(color, objc::sel<"release">());
  HeldObject(self) = nullptr;
}

// A new calibrated RGB colour (+1), or nil when Cocoa cannot make one. The factory's
// autoreleased answer goes into a pool of our own, so that no outer pool is needed.
id NewCalibratedColor(double red, double green, double blue, double alpha) {
  void *pool = objc_autoreleasePoolPush();
  id color = objc::send<id>(objc::cls<"NSColor">(),
                            objc::sel<"colorWithCalibratedRed:green:blue:alpha:">(),
                            static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(alpha));
  objc_retain(color);
  objc_autoreleasePoolPop(pool);
  return color;
}

// Stores the colour in word 0, then enters the pair in the registry. A colour the object held
// already (the Constructor run again on a live object) is given up first, as the destructor
// would.
void ColorConstruct(REALobject self, double red, double green, double blue, double alpha) {
  ColorDestructor(self);
  id color = NewCalibratedColor(red, green, blue, alpha);
  if (color == nullptr) return;
  HeldObject(self) = color;
  CFMutableDictionaryRef registry = FamilyRegistry();
  if (registry != nullptr) CFDictionaryAddValue(registry, color, self);
}

template <objc::selector_name Component>
double ComponentRow(REALobject self) {
  return objc::send<float>(HeldObject(self), objc::sel<Component>());
}

REALpropertyDefinition color_properties[] = {
    {nullptr, "Handle", "Integer", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {0, 0, 0}},
};

REALmethodDefinition color_methods[] = {
    {reinterpret_cast<void *>(ColorConstruct), nullptr,
     "Constructor(red as double, green as double, blue as double, alpha as double)", 0},
    {reinterpret_cast<void *>(ComponentRow<"redComponent">), nullptr, "Red as double", 0},
    {reinterpret_cast<void *>(ComponentRow<"greenComponent">), nullptr, "Green as double", 0},
    {reinterpret_cast<void *>(ComponentRow<"blueComponent">), nullptr, "Blue as double", 0},
    {reinterpret_cast<void *>(ComponentRow<"alphaComponent">), nullptr, "Alpha as double", 0},
};

constexpr uint32_t kMethods = std::size(color_methods);

REALclassDefinition color_class = {
    9,
    "NSColorQVX",
    nullptr,
    8,
    0,
    ColorConstructor,
    ColorDestructor,
    color_properties,
    1,
    color_methods,
    kMethods,
    {0, 0, 0, 0, 0, 0, 0},
    nullptr,
    0,
    4,
    {0, 0},
    nullptr,
    0,
};

}  // namespace

REALclassDefinition *ColorClassRecord() { return &color_class; }
