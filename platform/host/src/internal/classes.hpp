// The table of registered classes, for the entries and the C++ API.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/class_info.hpp"

namespace host::detail {

// Registers the record; the refusal message, or empty when accepted.
std::string register_class(REALclassDefinition *record);
const ClassInfo *find_class(std::string_view name);
std::vector<const ClassInfo *> all_classes();
std::vector<std::string> registration_errors();
// The bundle whose REALPluginMain is running, for ClassInfo::bundle ("" outside loading).
void set_registering_bundle(const std::string &path);

// Reads and checks a record into class information; the message says what is wrong.
Parsed<ClassInfo> read_class_record(const REALclassDefinition *record);

}  // namespace host::detail
