// The two picture classes: "Picture", whose Width, Height and Depth host code can read, and
// "UnsizedPicture", the same without them. Like every host class they are records read by the
// class reader, but the host keeps them to itself: bundles cannot make pictures with
// PluginNewInstance, and no bundle's class can be mistaken for them.
#include <cstdlib>

#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/pictures.hpp"

namespace host::detail {
namespace {

int32_t picture_width(REALobject picture, int32_t) {
  PictureState *state = picture_state(picture);
  return state == nullptr ? 0 : state->width;
}

int32_t picture_height(REALobject picture, int32_t) {
  PictureState *state = picture_state(picture);
  return state == nullptr ? 0 : state->height;
}

int32_t picture_depth(REALobject picture, int32_t) {
  PictureState *state = picture_state(picture);
  return state == nullptr ? 0 : state->depth();
}

#define PICTURE_PROPERTY(name, getter)                                             \
  REALpropertyDefinition {                                                         \
    nullptr, name, "Integer", 0, reinterpret_cast<void *>(&getter), nullptr, 0, {} \
  }
REALpropertyDefinition kSizeProperties[] = {
    PICTURE_PROPERTY("Width", picture_width),
    PICTURE_PROPERTY("Height", picture_height),
    PICTURE_PROPERTY("Depth", picture_depth),
};
#undef PICTURE_PROPERTY

REALclassDefinition picture_record(const char *name, REALpropertyDefinition *properties,
                                   uint32_t count) {
  REALclassDefinition record{};
  record.format = REAL_CLASS_FORMAT;
  record.name = name;
  record.dataSize = sizeof(PictureState *);
  record.instanceDataOffset = REAL_INSTANCE_DATA_OFFSET;
  record.destructor = &destroy_picture;
  record.properties = properties;
  record.propertyCount = count;
  return record;
}

REALclassDefinition kPictureRecord = picture_record("Picture", kSizeProperties, 3);
REALclassDefinition kUnsizedPictureRecord = picture_record("UnsizedPicture", nullptr, 0);

}  // namespace

// A host class record the reader refuses is a mistake in this file: stop at once.
const ClassInfo &read_host_class(const REALclassDefinition &record) {
  Parsed<ClassInfo> info = read_class_record(&record);
  if (!info) {
    warn(info.error());
    std::abort();
  }
  return *new ClassInfo(*info);
}

const ClassInfo &picture_class(bool size_properties) {
  static const ClassInfo &sized = read_host_class(kPictureRecord);
  static const ClassInfo &unsized = read_host_class(kUnsizedPictureRecord);
  return size_properties ? sized : unsized;
}

}  // namespace host::detail
