// A host value of any declared type, for calls whose types are known only at run time (the
// host program driving rows by their declarations, tests walking every row of a class).
// Nil (an absent object, picture, folder item or array, or the empty string) is monostate.
#pragma once

#include <string>
#include <variant>

#include "host/declaration.hpp"
#include "host/export.hpp"
#include "host/handles.hpp"

namespace host {

using Value = std::variant<std::monostate, int32_t, double, bool, String, Object, Array,
                           REALpicture, REALfolderItem>;

// True when `value` can be passed where `type` is declared.
HOST_API bool value_fits(const Value &value, const TypeRef &type);
// The value a default or constant literal stands for ("nil", "12", "&hFF", "1.5", "true",
// "\"text\""); `literal` must fit `type` (literal_fits).
HOST_API Value value_from_literal(std::string_view literal, const TypeRef &type);
// A short description for messages and listings: 12, 1.5, true, "text", nil, <NSImageQVX 0x...>.
HOST_API std::string describe(const Value &value);

}  // namespace host
