// NSSizeQVX: a width and a height as doubles (family::SizeData), served by the host as the
// properties Width and Height.
#include <cstddef>
#include <iterator>

#include "family/instance.h"
#include "family_classes.h"

namespace {

void SizeConstruct(REALobject self, double width, double height) { SizeOf(self) = {width, height}; }

// Each Double field of family::SizeData, served by the host at its offset.
REALpropertyDefinition DoubleField(const char *name, std::size_t offset) {
  return {.name = name,
          .type = "Double",
          .flags = 6,
          .getter = REAL_FIELD_ACCESS,
          .setter = REAL_FIELD_ACCESS,
          .param = static_cast<int32_t>(offset)};
}

REALpropertyDefinition size_properties[] = {
    DoubleField("Width", offsetof(family::SizeData, width)),
    DoubleField("Height", offsetof(family::SizeData, height)),
};

REALmethodDefinition size_methods[] = {
    {.function = reinterpret_cast<void *>(SizeConstruct),
     .declaration = "Constructor(width as double, height as double)"},
};

REALclassDefinition size_class = {
    .format = REAL_CLASS_FORMAT,
    .name = family::kSizeClass,
    .dataSize = sizeof(family::SizeData),
    .properties = size_properties,
    .propertyCount = std::size(size_properties),
    .methods = size_methods,
    .methodCount = std::size(size_methods),
    .flags = 4,
};

}  // namespace

REALclassDefinition *SizeClassRecord() { return &size_class; }
