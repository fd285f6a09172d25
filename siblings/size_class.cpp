// NSSizeQVX: a width and a height as doubles (family::SizeData), served by the host as the
// properties Width and Height.
#include <cstddef>
#include <iterator>

#include "family/instance.h"
#include "family_classes.h"

namespace {

void SizeConstruct(REALobject self, double width, double height) { SizeOf(self) = {width, height}; }

REALpropertyDefinition size_properties[] = {
    {.name = "Width",
     .type = "Double",
     .flags = 6,
     .getter = REAL_FIELD_ACCESS,
     .setter = REAL_FIELD_ACCESS,
     .param = offsetof(family::SizeData, width)},
    {.name = "Height",
     .type = "Double",
     .flags = 6,
     .getter = REAL_FIELD_ACCESS,
     .setter = REAL_FIELD_ACCESS,
     .param = offsetof(family::SizeData, height)},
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
