// NSSizeQVX: a width and a height as doubles at instance offsets 0 and 8, served by the host
// as the properties Width and Height.
#include "family/host_entries.h"
#include "family_classes.h"

namespace {

struct SizeData {
  double width;
  double height;
};
static_assert(sizeof(SizeData) == 16);

void SizeConstruct(REALobject self, double width, double height) {
  auto *data = static_cast<SizeData *>(rb::InstanceData(self));
  data->width = width;
  data->height = height;
}

REALpropertyDefinition size_properties[] = {
    {nullptr, "Width", "Double", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {0, 0, 0}},
    {nullptr, "Height", "Double", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 8, {0, 0, 0}},
};

REALmethodDefinition size_methods[] = {
    {reinterpret_cast<void *>(SizeConstruct), nullptr,
     "Constructor(width as double, height as double)", 0},
};

REALclassDefinition size_class = {
    9, "NSSizeQVX", nullptr, sizeof(SizeData), 0, nullptr, nullptr, size_properties, 2,
    size_methods, 1, {0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 4, {0, 0}, nullptr, 0,
};

}  // namespace

REALclassDefinition *SizeClassRecord() { return &size_class; }
