// Constant declarations: "Name = value" or "Name as type = value".
#include "host/declaration.hpp"
#include "internal/literals.hpp"
#include "internal/text_cursor.hpp"
#include "internal/type_reader.hpp"

namespace host {
namespace {

using Result = Parsed<ConstantDeclaration>;

// The type a value without a declared type has.
std::optional<TypeRef> type_of_literal(std::string_view value) {
  // The tests run in order and the first match wins, so a text that both the integer and the
  // number test accept becomes Integer, not Double.
  if (detail::is_string_literal(value)) return TypeRef{TypeKind::String, "String", false};
  if (detail::is_boolean_literal(value)) return TypeRef{TypeKind::Boolean, "Boolean", false};
  if (detail::is_integer_literal(value)) return TypeRef{TypeKind::Integer, "Integer", false};
  if (detail::is_number_literal(value)) return TypeRef{TypeKind::Double, "Double", false};
  return std::nullopt;
}

// The array flag is tested on its own because kind gives only the element type: an Integer array
// has kind Integer too.
bool constant_type(const TypeRef &type) {
  return !type.array && (type.kind == TypeKind::Integer || type.kind == TypeKind::Double ||
                         type.kind == TypeKind::Boolean || type.kind == TypeKind::String);
}

}  // namespace

// Reads the name, an optional declared type, then '=' and the value, and returns at the first part
// that fails, with a message from the cursor or from read_type.
Result parse_constant(std::string_view text) {
  detail::TextCursor in(text);
  ConstantDeclaration decl{std::string(text), std::string(in.identifier()), {}, {}};
  if (decl.name.empty() || detail::is_reserved_word(decl.name)) {
    return Result::fail(in.error("expected a constant name"));
  }
  std::optional<TypeRef> declared;
  if (in.take_word("as")) {
    Parsed<TypeRef> type = detail::read_type(in);
    if (!type) return Result::fail(type.error());
    if (!constant_type(*type)) {
      return Result::fail(in.error("no constant can be of type " + type->spelled()));
    }
    declared = *type;
  }
  if (!in.take('=')) return Result::fail(in.error("expected '=' and a value"));
  // All that follows '=' is taken as the value, so no check for trailing text is needed here;
  // literal_fits has to accept it as a whole.
  decl.value = std::string(in.remainder());
  if (decl.value.empty()) return Result::fail(in.error("expected a value after '='"));
  // A declared type takes precedence over the one the literal suggests; type_of_literal is asked
  // only when there was no "as".
  std::optional<TypeRef> type = declared ? declared : type_of_literal(decl.value);
  // The type is empty when none was declared and no literal form matched. That case is tested
  // first, so the dereference happens only on a real type.
  if (!type || !literal_fits(decl.value, *type)) {
    return Result::fail(in.error("value " + decl.value + " does not fit " +
                                 (type ? type->spelled() : std::string("any constant type"))));
  }
  decl.type = *type;
  return Result::ok(std::move(decl));
}

}  // namespace host
