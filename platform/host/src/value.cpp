/*
 * Checks values against declared types, makes values from literals and prints values for messages.
 * A Value is a variant, and value_fits and describe each pick a branch by the type it holds. A new
 * alternative needs a branch in both: without one, value_fits refuses it and describe treats it as
 * a folder item address. nil is held as std::monostate.
 */
#include "host/value.hpp"

#include <cstdlib>
#include <sstream>

#include "host/class_info.hpp"
#include "internal/diagnostics.hpp"
#include "internal/literals.hpp"

namespace host {
namespace {

// An array type takes nil whatever its element kind, so nil fits Integer() but not Integer.
bool takes_nil(const TypeRef &type) {
  return type.array || (type.kind != TypeKind::Integer && type.kind != TypeKind::Double &&
                        type.kind != TypeKind::Boolean);
}

// The class name must equal the declared one, ignoring case; no base class is consulted. A Variant
// takes any object.
bool object_fits(const Object &object, const TypeRef &type) {
  if (type.array) return false;
  if (type.kind == TypeKind::Variant) return true;
  return type.kind == TypeKind::Object && same_name(object.class_name(), type.name);
}

// &h, &o and &b literals are 32-bit patterns: &hFFFFFFFF is -1.
int32_t integer_of(std::string_view literal) {
  // The copy gives strtoul and strtol the terminating zero that a string_view does not promise.
  std::string text(literal);
  if (text.size() > 2 && text[0] == '&') {
    // h selects base 16, o base 8, and any other letter base 2: &o17 is 15 and &b101 is 5. The
    // digits start at index 2.
    int base = text[1] == 'h' || text[1] == 'H' ? 16 : text[1] == 'o' || text[1] == 'O' ? 8 : 2;
    return static_cast<int32_t>(
        static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, base)));
  }
  return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool value_fits(const Value &value, const TypeRef &type) {
  return std::visit(
      [&](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return takes_nil(type);
        // Only the array flag is compared, so the element kind is not checked here.
        if constexpr (std::is_same_v<T, Array>) return type.array;
        if constexpr (std::is_same_v<T, Object>) return object_fits(v, type);
        // Past this point the value is a single one, which no array type takes. The nil and array
        // branches must stay above this test, because they can fit an array type.
        if (type.array) return false;
        if constexpr (std::is_same_v<T, int32_t>) return type.kind == TypeKind::Integer;
        if constexpr (std::is_same_v<T, double>) return type.kind == TypeKind::Double;
        if constexpr (std::is_same_v<T, bool>) return type.kind == TypeKind::Boolean;
        if constexpr (std::is_same_v<T, String>) return type.kind == TypeKind::String;
        if constexpr (std::is_same_v<T, REALpicture>) return type.kind == TypeKind::Picture;
        if constexpr (std::is_same_v<T, REALfolderItem>) return type.kind == TypeKind::FolderItem;
        return false;
      },
      value);
}

// Does not validate the literal. nil gives nil even for an Integer, which value_fits then refuses,
// and a Boolean is true only for "true" in any case. Kinds without a literal form, such as
// Picture, give nil.
Value value_from_literal(std::string_view literal, const TypeRef &type) {
  if (same_name(literal, "nil")) return std::monostate{};
  switch (type.kind) {
    case TypeKind::Integer:
      return integer_of(literal);
    case TypeKind::Double:
      return std::strtod(std::string(literal).c_str(), nullptr);
    case TypeKind::Boolean:
      return same_name(literal, "true");
    case TypeKind::String:
      return String::utf8(detail::string_literal_text(literal));
    default:
      return std::monostate{};
  }
}

std::string describe(const Value &value) {
  std::ostringstream out;
  std::visit(
      [&](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          out << "nil";
        else if constexpr (std::is_same_v<T, bool>)
          out << (v ? "true" : "false");
        else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, double>)
          out << v;
        else if constexpr (std::is_same_v<T, String>)
          out << '"' << std::string(v.bytes()) << '"';
        else if constexpr (std::is_same_v<T, Object>) {
          // Objects, pictures and folder items print their address, so a message can tell two of
          // the same kind apart.
          out << '<' << v.class_name() << ' ' << detail::address_text(v.get()) << '>';
        } else if constexpr (std::is_same_v<T, Array>)
          out << "<array of " << v.size() << '>';
        else
          out << "<" << (std::is_same_v<T, REALpicture> ? "picture " : "folder item ")
              << detail::address_text(v) << '>';
      },
      value);
  return out.str();
}

}  // namespace host
