// Properties of live host objects, served from the instance data or through the bundle's
// getter and setter functions.
#pragma once

#include <optional>
#include <string_view>

#include "host/class_info.hpp"
#include "host/value.hpp"

namespace host::detail {

// The property of a live object's class, or nil (also for an object that is not live).
const PropertyInfo *property_of(REALobject object, std::string_view name);
// The value, owned; nil when the property has no getter.
std::optional<Value> read_property_value(REALobject object, const PropertyInfo &property);
// False when the property has no setter or the value does not fit its type.
bool write_property_value(REALobject object, const PropertyInfo &property, const Value &value);

}  // namespace host::detail
