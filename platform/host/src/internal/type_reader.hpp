// Reads a type name ("Integer", "picture", "NSImageRepQVX()") at a cursor; shared by the
// declaration and constant parsers.
#pragma once

#include "host/declaration.hpp"
#include "internal/text_cursor.hpp"

namespace host::detail {

Parsed<TypeRef> read_type(TextCursor &in);
// Words of the declaration syntax that cannot name a method, parameter, constant or type.
bool is_reserved_word(std::string_view word);

}  // namespace host::detail
