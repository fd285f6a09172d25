// NSColorQVX: a wrapper object whose instance-data word 0 holds a retained NSColor. Wrappers
// are entered in the family registry by whoever makes them; destroying one removes its entry
// before the colour is released, so the same colour wrapped later gets a new object.
#include "core/instance.h"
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

REALpropertyDefinition color_properties[] = {
    {nullptr, "Handle", "Integer", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {0, 0, 0}},
};

REALclassDefinition color_class = {
    9, "NSColorQVX", nullptr, 8, 0, ColorConstructor, ColorDestructor, color_properties, 1,
    nullptr, 0, {0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 4, {0, 0}, nullptr, 0,
};

}  // namespace

REALclassDefinition *ColorClassRecord() { return &color_class; }
