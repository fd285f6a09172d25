// NSExceptionQVX: the host exception through which host code catches Cocoa exceptions. Its
// three String properties are host-served fields; the host releases them with the object.
#include "family_classes.h"

namespace {

REALpropertyDefinition exception_properties[] = {
    {nullptr, "Message", "String", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 0, {0, 0, 0}},
    {nullptr, "Name", "String", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 4, {0, 0, 0}},
    {nullptr, "Reason", "String", 6, REAL_FIELD_ACCESS, REAL_FIELD_ACCESS, 8, {0, 0, 0}},
};

REALclassDefinition exception_class = {
    9, "NSExceptionQVX", nullptr, 12, 0, nullptr, nullptr, exception_properties, 3,
    nullptr, 0, {0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 4, {0, 0}, nullptr, 0,
};

}  // namespace

REALclassDefinition *ExceptionClassRecord() { return &exception_class; }
