// NSExceptionQVX: the host exception through which host code catches Cocoa exceptions. Its
// three String properties are host-served fields; the host releases them with the object.
#include <cstddef>
#include <iterator>

#include "family/instance.h"
#include "family_classes.h"

namespace {

// Each String field of family::ExceptionData, served by the host at its offset.
REALpropertyDefinition StringField(const char *name, std::size_t offset) {
  return {.name = name,
          .type = "String",
          .flags = 6,
          .getter = REAL_FIELD_ACCESS,
          .setter = REAL_FIELD_ACCESS,
          .param = static_cast<int32_t>(offset)};
}

REALpropertyDefinition exception_properties[] = {
    StringField("Message", offsetof(family::ExceptionData, message)),
    StringField("Name", offsetof(family::ExceptionData, name)),
    StringField("Reason", offsetof(family::ExceptionData, reason)),
};

REALclassDefinition exception_class = {
    .format = REAL_CLASS_FORMAT,
    .name = family::kExceptionClass,
    .dataSize = sizeof(family::ExceptionData),
    .properties = exception_properties,
    .propertyCount = std::size(exception_properties),
    .flags = 4,
};

}  // namespace

REALclassDefinition *ExceptionClassRecord() { return &exception_class; }
